/*
 * Serves reads of a file snapshot from one block in memory, refilled from the current position
 * when that leaves it. Each refill goes to a scan for JPEG markers that takes the bytes in file
 * order, each once, however the caller seeks.
 */
#include "SnapshotDevice.h"

#include <algorithm>
#include <cstring>

namespace gdiplus {

SnapshotDevice::SnapshotDevice(FileSnapshot& file)
    : m_file(file)
{
    // Unbuffered: the device keeps its own block, and QIODevice would only copy it once more.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 SnapshotDevice::readData(char* data, qint64 maxSize)
{
    if (m_failed)
        return -1;
    const qint64 wanted = std::min(maxSize, size() - pos());
    qint64 copied = 0;
    while (copied < wanted) {
        const qint64 position = pos() + copied;
        if (position < m_blockStart || position >= m_blockStart + static_cast<qint64>(m_block.size())) {
            m_blockStart = position;
            m_block.resize(static_cast<std::size_t>(std::min(kBlockBytes, size() - position)));
            m_blockHeld.Resize(m_block.capacity());
            if (!m_file.ReadAt(static_cast<std::uint64_t>(position), m_block.data(), m_block.size())) {
                m_block.clear();
                // Stays set: every later read fails too.
                m_failed = true;
                return -1;
            }
            LookForMarkers();
        }
        const qint64 offset = position - m_blockStart;
        // With a block of 50 bytes from 100 and position 120, at most 30 come from here; the loop
        // refills for the rest.
        const qint64 part = std::min(wanted - copied, static_cast<qint64>(m_block.size()) - offset);
        std::memcpy(data + copied, m_block.data() + offset, static_cast<std::size_t>(part));
        copied += part;
    }
    return copied;
}

void SnapshotDevice::LookForMarkers()
{
    const qint64 end = m_blockStart + static_cast<qint64>(m_block.size());
    // A block starting past m_scannedTo would leave a gap; one ending by it holds nothing new.
    if (m_blockStart > m_scannedTo || end <= m_scannedTo)
        return;
    for (qint64 at = m_scannedTo; at < end; ++at) {
        const auto byte = static_cast<unsigned char>(m_block[static_cast<std::size_t>(at - m_blockStart)]);
        // m_lastByte outlives the block, so a marker split across two is found; the offset kept is
        // its second byte's.
        if (m_lastByte == 0xFF && byte == 0xDA)
            m_lastScan = at;
        else if (m_lastByte == 0xFF && byte == 0xD9)
            m_lastEnd = at;
        m_lastByte = byte;
    }
    m_scannedTo = end;
}

} // namespace gdiplus
