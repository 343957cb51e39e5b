#include "BmpRowSource.h"

#include "Diagnostics.h"

#include <algorithm>
#include <cstring>

namespace gdiplus {

namespace {
long long rowsRead = 0;
}

long long BmpRowsRead() { return rowsRead; }

std::unique_ptr<BmpRowSource> BmpRowSource::Create(std::unique_ptr<FileSnapshot> file, const BmpLayout& layout)
{
    std::unique_ptr<RowMemory> memory = RowMemory::Take(layout.width, layout.rowCount, QImage::Format_RGB32);
    if (!memory)
        return nullptr;
    return std::unique_ptr<BmpRowSource>(new BmpRowSource(std::move(file), layout, std::move(memory)));
}

BmpRowSource::BmpRowSource(std::unique_ptr<FileSnapshot> file, const BmpLayout& layout, std::unique_ptr<RowMemory> memory)
    : RowSource(std::move(memory))
    , m_file(std::move(file))
    , m_layout(layout)
    , m_read(static_cast<std::size_t>(layout.rowCount), false)
{
}

bool BmpRowSource::ReadRows(const std::vector<Span>& rows, const std::vector<Span>& columns)
{
    // Rows read for other columns are read again.
    if (columns.size() != m_columns.size()
        || !std::equal(columns.begin(), columns.end(), m_columns.begin(),
            [](const Span& a, const Span& b) { return a.first == b.first && a.end == b.end; })) {
        std::fill(m_read.begin(), m_read.end(), false);
        m_columns = columns;
    }
    // The rows not read yet, in the file's order, which the storage reads fastest.
    std::vector<std::uint64_t> offsets;
    std::vector<int> pictureRows;
    for (const Span& span : rows)
        for (int row = span.first; row < span.end; ++row)
            if (!m_read[static_cast<std::size_t>(row)]) {
                m_read[static_cast<std::size_t>(row)] = true;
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

    // Only the columns sampled are read, each run of them as one span, unless they are so many
    // that the storage helper takes them only with some of the bytes between them. They are then
    // put in place from where their span put them.
    std::vector<ByteSpan> spans;
    std::vector<std::size_t> columnAt; // where each column's bytes start among those read of a row
    for (std::uint64_t gap = 0; spans.empty() || spans.size() > kMostSpans; gap = 2 * gap + 64) {
        spans.clear();
        columnAt.clear();
        std::size_t readBytes = 0;
        for (const Span& column : columns) {
            const std::uint64_t first = 3 * static_cast<std::uint64_t>(column.first);
            const std::uint64_t end = 3 * static_cast<std::uint64_t>(column.end);
            if (!spans.empty() && first <= spans.back().offset + spans.back().length + gap) {
                readBytes += static_cast<std::size_t>(end - (spans.back().offset + spans.back().length));
                spans.back().length = end - spans.back().offset;
                columnAt.push_back(readBytes - static_cast<std::size_t>(end - first));
            } else {
                spans.push_back({ first, end - first });
                columnAt.push_back(readBytes);
                readBytes += static_cast<std::size_t>(end - first);
            }
        }
    }
    const auto land = [&](std::size_t index, const unsigned char* bytes) {
        auto* to = reinterpret_cast<QRgb*>(Memory().Row(pictureRows[index]));
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const unsigned char* from = bytes + columnAt[c];
            for (int x = columns[c].first; x < columns[c].end; ++x, from += 3)
                to[x] = qRgb(from[2], from[1], from[0]);
        }
    };
    if (!m_file->ReadSpans(offsets, spans, land))
        return false;
    rowsRead += static_cast<long long>(offsets.size());
    return true;
}

} // namespace gdiplus
