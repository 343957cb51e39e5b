#pragma once

#include "FileSnapshot.h"
#include "HeldMemory.h"

#include <QIODevice>

#include <vector>

namespace gdiplus {

// A file snapshot read as a device, so that an image reader takes from the file only what it
// decodes, as it decodes it: a few blocks ahead of the reader, never the whole file at once.
class SnapshotDevice : public QIODevice {
public:
    explicit SnapshotDevice(FileSnapshot& file);

    bool isSequential() const override { return false; }
    qint64 size() const override { return static_cast<qint64>(m_file.Size()); }

    // Whether a read failed: the file came up short, or its storage did not answer in time.
    bool Failed() const { return m_failed; }
    // Looks, in what is read from here on, for a JPEG's start-of-scan and end-of-image markers.
    void LookForJpegEnd() { m_lookForMarkers = true; }
    // Whether what was read of a JPEG ends its last scan with the end-of-image marker: a JPEG cut
    // short has none after its last start of scan, however the decoder fills in what is missing.
    // (A marker is 0xFF and a code; in a scan's data every other 0xFF is followed by 0.)
    bool SawJpegEnd() const { return m_lastEnd > m_lastScan; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    void LookForMarkers();

    static constexpr qint64 kBlockBytes = qint64 { 1 } << 20;

    FileSnapshot& m_file;
    std::vector<char> m_block;
    held::Hold m_blockHeld;
    qint64 m_blockStart { 0 };
    bool m_failed { false };
    bool m_lookForMarkers { false };
    // Every byte read from the file up to here has been looked at for markers.
    qint64 m_scannedTo { 0 };
    unsigned char m_lastByte { 0 };
    qint64 m_lastScan { -1 };
    qint64 m_lastEnd { -1 };
};

} // namespace gdiplus
