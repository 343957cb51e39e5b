#include "gdiplus/BmpRowSource.h"

#include "gdiplus/Diagnostics.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>

namespace gdiplus {

namespace {
long long rowsRead = 0;
}

long long BmpRowsRead() { return rowsRead; }

ReservedMemory::ReservedMemory(std::size_t size)
    : m_mapped(size > kMappedFrom)
{
    if (!m_mapped) {
        m_data = static_cast<unsigned char*>(std::calloc(std::max<std::size_t>(size, 1), 1));
        m_size = size;
        return;
    }
    void* reserved = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserved == MAP_FAILED)
        return;
    m_data = static_cast<unsigned char*>(reserved);
    m_size = size;
}

ReservedMemory::~ReservedMemory()
{
    if (!m_data)
        return;
    if (m_mapped)
        ::munmap(m_data, m_size);
    else
        std::free(m_data);
}

std::unique_ptr<BmpRowSource> BmpRowSource::Create(std::unique_ptr<FileSnapshot> file, const BmpLayout& layout)
{
    auto memory = std::make_unique<ReservedMemory>(static_cast<std::size_t>(layout.stride) * layout.rowCount);
    if (!memory->Data())
        return nullptr;
    return std::unique_ptr<BmpRowSource>(new BmpRowSource(std::move(file), layout, std::move(memory)));
}

BmpRowSource::BmpRowSource(std::unique_ptr<FileSnapshot> file, const BmpLayout& layout, std::unique_ptr<ReservedMemory> memory)
    : m_file(std::move(file))
    , m_layout(layout)
    , m_memory(std::move(memory))
    , m_rows(m_memory->Data(), layout.width, layout.rowCount, layout.stride, QImage::Format_BGR888)
    , m_read(static_cast<std::size_t>(layout.rowCount), false)
{
}

bool BmpRowSource::Read(const std::vector<RowRange>& ranges)
{
    // Runs of rows not read yet, each one read in the file's order, all in one call on the storage.
    std::vector<FilePiece> pieces;
    long long rowCount = 0;
    for (const RowRange& range : ranges) {
        const int first = std::max(range.first, 0);
        const int end = std::min(range.end, m_layout.rowCount);
        for (int row = first; row < end;) {
            if (m_read[static_cast<std::size_t>(row)]) {
                ++row;
                continue;
            }
            int runEnd = row + 1;
            while (runEnd < end && !m_read[static_cast<std::size_t>(runEnd)])
                ++runEnd;
            const int storedFirst = m_layout.bottomUp ? m_layout.rowCount - runEnd : row;
            const qsizetype offset = static_cast<qsizetype>(storedFirst) * m_layout.stride;
            const std::size_t length = static_cast<std::size_t>(runEnd - row) * static_cast<std::size_t>(m_layout.stride);
            pieces.push_back({ m_layout.pixelOffset + static_cast<std::uint64_t>(offset), length, m_memory->Data() + offset });
            std::fill(m_read.begin() + row, m_read.begin() + runEnd, true);
            rowCount += runEnd - row;
            row = runEnd;
        }
    }
    if (m_failed)
        return false;
    // Rows that a failed read left half written are never drawn: the source fails from then on.
    m_failed = (!pieces.empty() && !m_file->ReadPieces(pieces)) || !m_file->Unchanged();
    if (!m_failed)
        rowsRead += rowCount;
    return !m_failed;
}

} // namespace gdiplus
