#pragma once

#include <QImage>

#include <fcntl.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace gdiplus {

// Picture rows [first, end), top row first, or columns [first, end), leftmost first.
struct Span {
    int first;
    int end;
};

// A picture's rows in the painter's own 32-bit format, top row first, in memory reserved at the
// picture's whole size of which only the pages written take room. A picture's memory is fresh for
// every drawing: rows that the drawing did not read hold zeros, never what an earlier one left.
// The memory is an anonymous file: the picture reader hands a drawing's to the program.
//
// The memory of the last drawing handed over is kept for the next drawing of its size, which
// writes every pixel of it anew, so that a paint does not fault in fresh pages. HoldOnly gives
// back the pages a drawing no longer needs, so a paint never holds more than the rows it draws.
class RowMemory {
public:
    // The seals of the file: its size stays as it is.
    static constexpr int kSizeSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL;

    // The most pixels a picture held so may have.
    static constexpr std::uint64_t kMostPixels = std::uint64_t { 1 } << 30;

    // Memory that holds zeros, or for Reuse::Kept, the kept memory when it has this size and
    // format; null when the picture has more than kMostPixels or the address space has no room.
    enum class Reuse { None, Kept };
    static std::unique_ptr<RowMemory> Take(int width, int height, QImage::Format format, Reuse reuse = Reuse::None);
    // Keeps memory for the next drawing, in place of whatever was kept.
    static void Keep(std::unique_ptr<RowMemory> memory);
    // Gives the kept memory back to the system, as the graphics session ends.
    static void ReleaseKept();

    ~RowMemory();
    RowMemory(const RowMemory&) = delete;
    RowMemory& operator=(const RowMemory&) = delete;

    // The whole picture over this memory.
    const QImage& Image() const { return m_image; }
    // The anonymous file that holds it, and a number that names this memory for as long as the
    // process lives.
    int Descriptor() const { return m_descriptor; }
    std::uint64_t Number() const { return m_number; }
    uchar* Row(int y) { return m_data + static_cast<std::size_t>(y) * m_stride; }

    // Gives back the pages of earlier drawings that hold none of these rows, and counts the pages
    // of these rows as held.
    void HoldOnly(const std::vector<Span>& rows);

private:
    RowMemory(int descriptor, uchar* data, std::size_t size, int width, int height, QImage::Format format);
    std::size_t PageOf(std::size_t offset) const { return offset / m_pageSize; }

    int m_descriptor;
    std::uint64_t m_number;
    uchar* m_data;
    std::size_t m_size;
    std::size_t m_stride;
    std::size_t m_pageSize;
    QImage m_image;
    std::vector<bool> m_pageHeld;
    std::size_t m_heldPages { 0 };
};

} // namespace gdiplus
