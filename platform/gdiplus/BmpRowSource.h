#pragma once

#include "gdiplus/BmpRows.h"
#include "gdiplus/FileSnapshot.h"

#include <QImage>

#include <memory>
#include <vector>

namespace gdiplus {

// Memory reserved at a given size that reads as zeros until written; of a large one only the pages
// written take up room, so a picture's rows can keep their places without the whole picture being
// read.
class ReservedMemory {
public:
    explicit ReservedMemory(std::size_t size);
    ~ReservedMemory();
    ReservedMemory(const ReservedMemory&) = delete;
    ReservedMemory& operator=(const ReservedMemory&) = delete;

    unsigned char* Data() const { return m_data; }

private:
    // Smaller pictures take ordinary heap memory: mapping and unmapping costs every thread of the
    // process a flush of its address translations, more than zeroing a few pages.
    static constexpr std::size_t kMappedFrom = std::size_t { 1 } << 20;

    unsigned char* m_data { nullptr };
    std::size_t m_size { 0 };
    bool m_mapped;
};

// Picture rows [first, end), top row first.
struct RowRange {
    int first;
    int end;
};

// The rows of an uncompressed 24-bit BMP, read from the file only where a drawing asks for them,
// into memory laid out as the file lays them out.
class BmpRowSource {
public:
    // Null when the memory for the rows cannot be had.
    static std::unique_ptr<BmpRowSource> Create(std::unique_ptr<FileSnapshot> file, const BmpLayout& layout);

    // Every row of the picture, in the file's row order; rows not read yet are black.
    const QImage& Rows() const { return m_rows; }

    // Reads the rows of the ranges (clamped to the picture). False when the file no longer holds
    // them, was written to since it was opened, or its storage did not answer in time: then what
    // was read is not to be drawn.
    bool Read(const std::vector<RowRange>& ranges);

    // What a failed Read means, as FileSnapshot::ReadFailure says.
    Status ReadFailure() const { return m_file->ReadFailure(); }

private:
    BmpRowSource(std::unique_ptr<FileSnapshot> file, const BmpLayout& layout, std::unique_ptr<ReservedMemory> memory);

    std::unique_ptr<FileSnapshot> m_file;
    BmpLayout m_layout;
    std::unique_ptr<ReservedMemory> m_memory;
    QImage m_rows;
    std::vector<bool> m_read;
    bool m_failed { false };
};

} // namespace gdiplus
