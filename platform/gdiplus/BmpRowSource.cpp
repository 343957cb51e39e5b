#include "gdiplus/BmpRowSource.h"

#include "gdiplus/Diagnostics.h"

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

    // Columns close together are read as one span: the bytes between them cost less than one
    // more piece to copy. The columns themselves are then put in place from where their span put
    // them.
    std::vector<ByteSpan> spans;
    std::vector<std::size_t> columnAt; // where each column span's bytes start among the read bytes
    std::size_t readBytes = 0;
    for (const Span& column : columns) {
        const std::uint64_t first = 3 * static_cast<std::uint64_t>(column.first);
        const std::uint64_t end = 3 * static_cast<std::uint64_t>(column.end);
        if (!spans.empty() && first <= spans.back().offset + spans.back().length + kJoinedGapBytes) {
            const std::uint64_t grown = end - spans.back().offset;
            columnAt.push_back(readBytes - spans.back().length + static_cast<std::size_t>(first - spans.back().offset));
            readBytes += static_cast<std::size_t>(grown - spans.back().length);
            spans.back().length = grown;
        } else {
            columnAt.push_back(readBytes);
            spans.push_back({ first, end - first });
            readBytes += static_cast<std::size_t>(end - first);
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
    if (!m_file->ReadSpans(offsets, spans, land) || !m_file->Unchanged())
        return false;
    rowsRead += static_cast<long long>(offsets.size());
    return true;
}

} // namespace gdiplus
