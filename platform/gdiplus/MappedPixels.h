#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace gdiplus {

// Pixels that the picture reader handed over, mapped read-only for drawing.
//
// The mapping of the last picture drawn is kept for the next drawing from the same memory, so that
// a paint does not fault in afresh the pages that the last one drew from.
class MappedPixels {
public:
    // Maps the memory at descriptor, which it takes, as a picture of this size and format; null
    // when the memory does not hold such a picture for certain (a size it may still change to, a
    // format the painter does not draw directly), with errno EINVAL, or cannot be mapped, with
    // errno ENOMEM. number and reader name the
    // memory: the kept mapping of the same memory is taken instead.
    static std::unique_ptr<MappedPixels> Map(int descriptor, std::uint64_t number, std::uint32_t reader, int width,
        int height, std::int64_t stride, int format);
    // Keeps the mapping for the next drawing, in place of whatever was kept.
    static void Keep(std::unique_ptr<MappedPixels> pixels);
    static void ReleaseKept();

    ~MappedPixels();
    MappedPixels(const MappedPixels&) = delete;
    MappedPixels& operator=(const MappedPixels&) = delete;

    const QImage& Image() const { return m_image; }

private:
    MappedPixels(const unsigned char* data, std::size_t size, std::uint64_t number, std::uint32_t reader, const QImage& image);

    const unsigned char* m_data;
    std::size_t m_size;
    std::uint64_t m_number;
    std::uint32_t m_reader;
    QImage m_image;
};

} // namespace gdiplus
