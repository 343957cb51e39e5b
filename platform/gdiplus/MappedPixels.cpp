/*
 * Turns a descriptor of shared memory into a read-only QImage without copying the pixels, and
 * holds at most one such mapping back for reuse. Map first tries the kept mapping, and otherwise
 * checks the descriptor and maps it; Keep gives a mapping back for the next Map.
 */
#include "MappedPixels.h"

#include "ReaderProtocol.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace gdiplus {

namespace {

std::unique_ptr<MappedPixels>& Kept()
{
    static std::unique_ptr<MappedPixels> kept;
    return kept;
}

// Closes the descriptor as its scope ends.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

std::unique_ptr<MappedPixels> MappedPixels::Map(int descriptor, std::uint64_t number, std::uint32_t reader, int width,
    int height, std::int64_t stride, int format)
{
    // Closed on every return, reuse included; a mapping outlives its descriptor.
    const Descriptor owned { descriptor };
    std::unique_ptr<MappedPixels>& kept = Kept();
    // Moving it out empties the slot, so the caller is sole owner until it calls Keep.
    if (kept && kept->m_number == number && kept->m_reader == reader && kept->m_image.width() == width
        && kept->m_image.height() == height && kept->m_image.format() == format)
        return std::move(kept);
    // A miss drops the old mapping even when the new one is then refused.
    kept.reset();
    const bool painterFormat = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
    errno = EINVAL;
    // Rows must be packed: a width of 100 needs a stride of exactly 400. The pixel limit is
    // checked in 64 bits before the size is computed.
    if (descriptor < 0 || !painterFormat || width <= 0 || height <= 0 || stride != std::int64_t { width } * 4
        || static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > reader::kMostPixels)
        return nullptr;
    const std::size_t size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    struct stat status {};
    // Memory that could still shrink would fault under the painter.
    if (fcntl(descriptor, F_GET_SEALS) < 0 || (fcntl(descriptor, F_GET_SEALS) & F_SEAL_SHRINK) == 0
        || ::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0
        || static_cast<std::uint64_t>(status.st_size) < size) {
        // Set again because the calls above may have changed errno; EINVAL means refused, ENOMEM
        // that mapping failed.
        errno = EINVAL;
        return nullptr;
    }
    void* const pages = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, descriptor, 0);
    if (pages == MAP_FAILED) {
        errno = ENOMEM;
        return nullptr;
    }
    const auto* data = static_cast<const unsigned char*>(pages);
    const QImage image(data, width, height, static_cast<qsizetype>(stride), static_cast<QImage::Format>(format));
    return std::unique_ptr<MappedPixels>(new MappedPixels(data, size, number, reader, image));
}

void MappedPixels::Keep(std::unique_ptr<MappedPixels> pixels)
{
    if (pixels)
        Kept() = std::move(pixels);
}

void MappedPixels::ReleaseKept()
{
    Kept().reset();
}

MappedPixels::MappedPixels(const unsigned char* data, std::size_t size, std::uint64_t number, std::uint32_t reader, const QImage& image)
    : m_data(data)
    , m_size(size)
    , m_number(number)
    , m_reader(reader)
    , m_image(image)
{
}

MappedPixels::~MappedPixels()
{
    // The QImage only borrows the pages, so it goes before they are unmapped. Copies of it share
    // them and must not outlive this object.
    m_image = QImage();
    ::munmap(const_cast<unsigned char*>(m_data), m_size);
}

} // namespace gdiplus
