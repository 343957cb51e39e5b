/*
 * Reserves a picture's pixels as a sealed anonymous file, mapped shared, and accounts for the
 * pages of it in use. Memory comes new from Take, or through TakeFor and TakeForDrawing, which
 * first try one of two process-wide slots, one for pictures and one for drawings. Taking from a
 * slot empties it and Keep fills it again, so each memory has one owner at a time. HoldOnly moves
 * the held:: total as rows come and go, and the destructor takes off what is left.
 */
#include "RowMemory.h"

#include "FileSnapshot.h"
#include "HeldMemory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace gdiplus {

namespace {

// Counted up before use, so the first memory is number 1 and none is 0. Kept memory that is taken
// again keeps its number.
std::uint64_t lastNumber = 0;

std::unique_ptr<RowMemory>& KeptPicture()
{
    static std::unique_ptr<RowMemory> kept;
    return kept;
}

std::unique_ptr<RowMemory>& KeptDrawing()
{
    static std::unique_ptr<RowMemory> kept;
    return kept;
}

bool Fits(const std::unique_ptr<RowMemory>& kept, int width, int height, QImage::Format format)
{
    return kept && kept->Image().width() == width && kept->Image().height() == height && kept->Image().format() == format;
}

} // namespace

std::unique_ptr<RowMemory> RowMemory::TakeFor(const struct stat& version, int width, int height, QImage::Format format)
{
    std::unique_ptr<RowMemory>& kept = KeptPicture();
    // The version alone does not settle it, as the image laid over the memory has a fixed size and
    // format. Moving out leaves the slot null, so no later caller gets memory still in use.
    if (Fits(kept, width, height, format) && SameVersion(kept->m_version, version))
        return std::move(kept);
    kept.reset();
    std::unique_ptr<RowMemory> memory = Take(width, height, format);
    if (memory) {
        memory->m_holds = Holds::Picture;
        memory->m_version = version;
    }
    return memory;
}

std::unique_ptr<RowMemory> RowMemory::TakeForDrawing(int width, int height, QImage::Format format)
{
    std::unique_ptr<RowMemory>& kept = KeptDrawing();
    if (Fits(kept, width, height, format))
        return std::move(kept);
    // Let go before the new memory is reserved, so that the old drawing's pages and the new one's
    // are not held together.
    kept.reset();
    std::unique_ptr<RowMemory> memory = Take(width, height, format);
    if (memory)
        memory->m_holds = Holds::Drawing;
    return memory;
}

std::unique_ptr<RowMemory> RowMemory::Take(int width, int height, QImage::Format format)
{
    // Up to a gigapixel, as many as a BMP's header may name: beyond that even the account of
    // which pages are held would weigh on every paint.
    if (width <= 0 || height <= 0 || static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMostPixels)
        return nullptr;
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    // Checked by division, before the product is formed, so that the size below can neither wrap
    // nor exceed what a qsizetype holds.
    if (stride / 4 != static_cast<std::size_t>(width) || static_cast<std::size_t>(height) > std::numeric_limits<qsizetype>::max() / stride)
        return nullptr;
    const std::size_t size = stride * static_cast<std::size_t>(height);
    // Reserved, not committed: the pages of rows never read take no room.
    const int descriptor = memfd_create("picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (descriptor < 0)
        return nullptr;
    // Sealed at its size: whoever maps it can rely on every page being there.
    void* reserved = ::ftruncate(descriptor, static_cast<off_t>(size)) == 0 && fcntl(descriptor, F_ADD_SEALS, kSizeSeals) == 0
        ? ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_NORESERVE, descriptor, 0)
        : MAP_FAILED;
    // Reached when sizing, sealing or mapping fails. No object owns the descriptor yet, so it is
    // closed here.
    if (reserved == MAP_FAILED) {
        ::close(descriptor);
        return nullptr;
    }
    return std::unique_ptr<RowMemory>(new RowMemory(descriptor, static_cast<uchar*>(reserved), size, width, height, format));
}

void RowMemory::Keep(std::unique_ptr<RowMemory> memory)
{
    if (!memory)
        return;
    // Memory straight from Take holds Zeros and matches neither slot: it is destroyed on return.
    if (memory->m_holds == Holds::Picture)
        KeptPicture() = std::move(memory);
    else if (memory->m_holds == Holds::Drawing)
        KeptDrawing() = std::move(memory);
}

void RowMemory::ReleaseKept()
{
    KeptPicture().reset();
    KeptDrawing().reset();
}

// The members are set in the order the class declares them: m_stride has to stay ahead of m_image,
// and m_pageSize ahead of m_pageHeld. The page count rounds up: 1000 by 600 pixels take 2,400,000
// bytes, which is 586 pages of 4096.
RowMemory::RowMemory(int descriptor, uchar* data, std::size_t size, int width, int height, QImage::Format format)
    : m_descriptor(descriptor)
    , m_number(++lastNumber)
    , m_data(data)
    , m_size(size)
    , m_stride(static_cast<std::size_t>(width) * 4)
    , m_pageSize(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)))
    , m_image(data, width, height, static_cast<qsizetype>(m_stride), format)
    , m_pageHeld((size + m_pageSize - 1) / m_pageSize, false)
{
}

RowMemory::~RowMemory()
{
    // The image only points into the mapping, so it goes first. A shallow copy of it must not be
    // used after this.
    m_image = QImage();
    ::munmap(m_data, m_size);
    ::close(m_descriptor);
    held::Remove(m_heldPages * m_pageSize);
}

void RowMemory::HoldOnly(const std::vector<Span>& rows)
{
    std::vector<bool> wanted(m_pageHeld.size(), false);
    for (const Span& range : rows) {
        const int first = std::max(range.first, 0);
        const int end = std::min(range.end, m_image.height());
        if (first >= end)
            continue;
        // The page of the last byte wanted, not of the byte after it, which may begin a page no
        // row needs. With a stride of 4000 and pages of 4096, rows [2, 4) are bytes 8000 to 15999,
        // so pages 1 to 3.
        const std::size_t last = PageOf(static_cast<std::size_t>(end) * m_stride - 1);
        std::fill(wanted.begin() + static_cast<std::ptrdiff_t>(PageOf(static_cast<std::size_t>(first) * m_stride)),
            wanted.begin() + static_cast<std::ptrdiff_t>(last + 1), true);
    }
    const std::size_t heldBefore = m_heldPages;
    for (std::size_t page = 0; page < m_pageHeld.size();) {
        if (!m_pageHeld[page] || wanted[page]) {
            ++page;
            continue;
        }
        // Neighbouring pages to release are joined into one run, so that one call gives them all
        // back.
        std::size_t end = page + 1;
        while (end < m_pageHeld.size() && m_pageHeld[end] && !wanted[end])
            ++end;
        // Out of the file itself, not only out of this mapping.
        ::madvise(m_data + page * m_pageSize, (end - page) * m_pageSize, MADV_REMOVE);
        std::fill(m_pageHeld.begin() + static_cast<std::ptrdiff_t>(page), m_pageHeld.begin() + static_cast<std::ptrdiff_t>(end), false);
        m_heldPages -= end - page;
        page = end;
    }
    // Taken off before the new pages are added, so that the total does not count both at once.
    held::Remove((heldBefore - m_heldPages) * m_pageSize);
    const std::size_t heldAfterRelease = m_heldPages;
    for (std::size_t page = 0; page < m_pageHeld.size(); ++page)
        if (wanted[page] && !m_pageHeld[page]) {
            m_pageHeld[page] = true;
            ++m_heldPages;
        }
    held::Add((m_heldPages - heldAfterRelease) * m_pageSize);
}

} // namespace gdiplus
