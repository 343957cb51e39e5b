#pragma once

#include "ReaderProtocol.h"

#include <QImage>

#include <fcntl.h>
#include <sys/stat.h>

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
// picture's whole size of which only the pages written take room. The memory is an anonymous
// file: the picture reader hands a drawing's to the program.
//
// Memory is kept from one paint to the next, so that a paint does not fault in fresh pages for
// rows it reads again: a picture's memory for the next reading of the same version of the same
// file (rows a drawing did not read hold zeros or what that same version holds there, never
// another picture's pixels), a drawing's for the next drawing of its size, which writes every
// pixel anew. HoldOnly gives back the pages a drawing no longer needs, so a paint never holds more
// than the rows it draws.
class RowMemory {
public:
    // The seals of the file: its size stays as it is.
    static constexpr int kSizeSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL;

    // The most pixels a picture held so may have.
    static constexpr std::uint64_t kMostPixels = reader::kMostPixels;

    // Memory that holds zeros; null when the picture has more than kMostPixels or the address
    // space has no room for it.
    static std::unique_ptr<RowMemory> Take(int width, int height, QImage::Format format);
    // Memory for pixels of the file version given (its identity, size and times): the kept memory
    // when it holds that same version's at this size and format, else memory that holds zeros.
    static std::unique_ptr<RowMemory> TakeFor(const struct stat& version, int width, int height, QImage::Format format);
    // Memory for a drawing, which writes every pixel of it: the kept drawing's memory when it has
    // this size and format.
    static std::unique_ptr<RowMemory> TakeForDrawing(int width, int height, QImage::Format format);
    // Keeps memory for the next paint, in place of whatever was kept of its kind.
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

    enum class Holds { Zeros, Picture, Drawing };
    Holds m_holds { Holds::Zeros };
    struct stat m_version {};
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
