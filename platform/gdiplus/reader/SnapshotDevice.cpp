/*
 * Serves reads from a single block of the file, refilled at the position asked for whenever that
 * lies outside it, and looks through each new block for JPEG markers if asked to. The first failed
 * read is final: every later one returns -1.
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
        // A read may cross blocks: 10 bytes at 1048570 take 6 from a block that began at 0, then 4
        // from a new one at 1048576.
        if (position < m_blockStart || position >= m_blockStart + static_cast<qint64>(m_block.size())) {
            m_blockStart = position;
            m_block.resize(static_cast<std::size_t>(std::min(kBlockBytes, size() - position)));
            // Capacity is counted, not size, as a shorter last block does not shrink the
            // allocation.
            m_blockHeld.Resize(m_block.capacity());
            if (!m_file.ReadAt(static_cast<std::uint64_t>(position), m_block.data(), m_block.size())) {
                m_block.clear();
                m_failed = true;
                return -1;
            }
            LookForMarkers();
        }
        const qint64 offset = position - m_blockStart;
        const qint64 part = std::min(wanted - copied, static_cast<qint64>(m_block.size()) - offset);
        std::memcpy(data + copied, m_block.data() + offset, static_cast<std::size_t>(part));
        copied += part;
    }
    return copied;
}

void SnapshotDevice::LookForMarkers()
{
    const qint64 end = m_blockStart + static_cast<qint64>(m_block.size());
    // Only a block that carries on from m_scannedTo is looked at. One read again adds nothing, and
    // one beyond a gap waits, since markers in the gap would be missed.
    if (!m_lookForMarkers || m_blockStart > m_scannedTo || end <= m_scannedTo)
        return;
    const char* bytes = m_block.data();
    const std::size_t size = m_block.size();
    // Later finds replace earlier ones, so an end marker counts only until another scan starts.
    const auto note = [&](std::size_t code) {
        if (static_cast<unsigned char>(bytes[code]) == 0xDA)
            m_lastScan = m_blockStart + static_cast<qint64>(code);
        else if (static_cast<unsigned char>(bytes[code]) == 0xD9)
            m_lastEnd = m_blockStart + static_cast<qint64>(code);
    };
    std::size_t at = static_cast<std::size_t>(m_scannedTo - m_blockStart);
    // A marker whose 0xFF ended what was looked at before.
    if (m_lastByte == 0xFF)
        note(at);
    // Only the bytes after each 0xFF can be a marker's code.
    while (const void* found = std::memchr(bytes + at, 0xFF, size - at)) {
        at = static_cast<std::size_t>(static_cast<const char*>(found) - bytes) + 1;
        // The code is the next block's first byte; m_lastByte carries the 0xFF over to it.
        if (at == size)
            break;
        note(at);
    }
    m_lastByte = static_cast<unsigned char>(bytes[size - 1]);
    m_scannedTo = end;
}

} // namespace gdiplus
