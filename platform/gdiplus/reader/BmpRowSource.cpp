#include "BmpRowSource.h"

#include "ReaderCounters.h"

#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace gdiplus {

std::unique_ptr<BmpRowSource> BmpRowSource::Create(std::unique_ptr<FileSnapshot> file, const BmpLayout& layout)
{
    std::unique_ptr<RowMemory> memory = RowMemory::TakeFor(file->Version(), layout.width, layout.rowCount, QImage::Format_RGB32);
    if (!memory)
        return nullptr;
    return std::unique_ptr<BmpRowSource>(new BmpRowSource(std::move(file), layout, std::move(memory)));
}

BmpRowSource::BmpRowSource(std::unique_ptr<FileSnapshot> file, const BmpLayout& layout, std::unique_ptr<RowMemory> memory)
    : RowSource(std::move(memory))
    , m_file(std::move(file))
    , m_layout(layout)
{
}

bool BmpRowSource::ReadRows(const std::vector<Span>& rows, const std::vector<Span>& columns)
{
    // The rows in the file's order, which the storage reads fastest.
    std::vector<std::uint64_t> offsets;
    std::vector<int> pictureRows;
    for (const Span& span : rows)
        for (int row = span.first; row < span.end; ++row) {
            const int storedRow = m_layout.bottomUp ? m_layout.rowCount - 1 - row : row;
            offsets.push_back(m_layout.pixelOffset + static_cast<std::uint64_t>(storedRow) * static_cast<std::uint64_t>(m_layout.stride));
            pictureRows.push_back(row);
        }
    if (m_layout.bottomUp) {
        std::reverse(offsets.begin(), offsets.end());
        std::reverse(pictureRows.begin(), pictureRows.end());
    }
    if (offsets.empty() || columns.empty())
        return m_file->Unchanged();

    // Of each row, the bytes from its first column sampled to its last; only the columns sampled
    // are put in place.
    const std::uint64_t skip = 3 * static_cast<std::uint64_t>(columns.front().first);
    const std::size_t length = static_cast<std::size_t>(3 * static_cast<std::uint64_t>(columns.back().end) - skip);
    const auto land = [&](std::size_t index, const unsigned char* bytes) {
        auto* to = reinterpret_cast<QRgb*>(Memory().Row(pictureRows[index]));
        for (const Span& column : columns) {
            const unsigned char* from = bytes + 3 * static_cast<std::uint64_t>(column.first) - skip;
            int x = column.first;
            // Four bytes at a time, blue, green, red and the next pixel's blue, as long as the row
            // read holds a fourth: the fourth is masked off.
            for (const int lastWhole = column.end - 1; x < lastWhole; ++x, from += 3) {
                std::uint32_t bgr;
                std::memcpy(&bgr, from, sizeof bgr);
                to[x] = 0xFF000000u | (qFromLittleEndian(bgr) & 0x00FFFFFFu);
            }
            for (; x < column.end; ++x, from += 3)
                to[x] = qRgb(from[2], from[1], from[0]);
        }
    };
    if (!m_file->ReadRows(offsets, skip, length, land))
        return false;
    counters::bmpRowsRead += static_cast<long long>(offsets.size());
    return true;
}

} // namespace gdiplus
