#pragma once

#include "FileSnapshot.h"
#include "HeldMemory.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct inflate_state;

namespace gdiplus {

// Decodes PNGs row by row, from the top, with ISA-L's inflater, which takes about half of zlib's
// time: 8-bit grey, grey with alpha, palette (with its transparency too), RGB and RGBA, and 16-bit
// grey, grey with alpha, RGB and RGBA, not interlaced; a transparent colour of a grey or RGB
// picture is left to libpng. Its rows are those that libpng gives for the same file as PngDecoder
// sets it up (BGRX, BGRA not premultiplied, or 16-bit RGBA), and what libpng refuses it refuses: a
// chunk whose checksum is wrong, data that does not inflate, a stream that ends early or with a
// wrong checksum, a critical chunk it does not know. Interlaced pictures of those kinds too.
class PngInflater {
public:
    // Null when the file is not a PNG that this decodes; libpng is to decode it then.
    static std::unique_ptr<PngInflater> Start(FileSnapshot& file);
    ~PngInflater();
    PngInflater(const PngInflater&) = delete;
    PngInflater& operator=(const PngInflater&) = delete;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    QImage::Format RowFormat() const
    {
        return m_depth == 16 ? QImage::Format_RGBA64 : m_alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    }
    std::size_t RowBytes() const { return static_cast<std::size_t>(m_width) * (m_depth == 16 ? 8 : 4); }
    int NextRow() const { return m_nextRow; }
    // Decodes the next row into RowBytes() bytes at row; with no row, only as far as the rows
    // below it need.
    bool DecodeRow(unsigned char* row);
    // An interlaced picture: decodes the next of the seven passes' rows, called once for each
    // row of the picture in each pass, as libpng's own, putting the pass's pixels of that row in
    // their places at row; with no row, only as far as the passes need.
    bool Interlaced() const { return m_interlaced; }
    bool DecodePassRow(unsigned char* row);
    // Inflates the rest of the image data without unfiltering it, and checks it to its end as
    // libpng does: the stream's own checksum, and that of every chunk it lies in.
    bool Finish();
    bool ReadFailed() const { return m_readFailed; }
    // Whether decoding stopped because the file ends before its image data does.
    bool CutShort() const { return m_cutShort; }

private:
    explicit PngInflater(FileSnapshot& file);
    bool ReadHeader();
    // Reads bytes of the file at the position, false when it holds fewer.
    bool Read(std::uint64_t at, void* into, std::size_t length);
    // Inflates filtered rows into the batch until it is full or the picture ends.
    bool FillBatch();
    // Inflates exactly that many bytes.
    bool InflateInto(unsigned char* into, std::size_t bytes);
    // Feeds the inflater more of the image data, moving to the next IDAT chunk as one ends.
    bool FeedInput();
    // Reads the next of the current chunk's data into the input, with its checksum; how much.
    std::size_t ReadChunkData();
    bool Unfilter(unsigned char* row, const unsigned char* prior, std::size_t stride);
    // An unfiltered row's pixels, width of them, in the row format.
    void Convert(const unsigned char* from, unsigned char* out, int width) const;

    FileSnapshot& m_file;
    int m_width { 0 };
    int m_height { 0 };
    int m_colour { 2 }; // the PNG colour type
    int m_depth { 8 };
    bool m_alpha { false };
    std::size_t m_pixelBytes { 3 }; // in the filtered rows: what a filter takes as "left"
    std::size_t m_stride { 0 }; // filtered row bytes, with the filter type byte
    // A palette picture's colours, as BGRA; entries beyond its transparency opaque, as libpng has
    // them, and beyond its palette the first entry, as Qt's reader makes of such an index.
    std::vector<unsigned char> m_palette;
    int m_nextRow { 0 };
    bool m_readFailed { false };
    bool m_cutShort { false };
    bool m_interlaced { false };
    static constexpr int kPasses = 7;
    // Where an interlaced picture's decoding stands: the pass, the picture row it is called for,
    // the pass's row being unfiltered and the one before it, and its pixels converted.
    int m_pass { 0 };
    int m_passCall { 0 };
    std::vector<unsigned char> m_passRow;
    std::vector<unsigned char> m_passPrior;
    std::vector<unsigned char> m_passPixels;

    std::unique_ptr<inflate_state> m_state;
    std::vector<unsigned char> m_input;
    std::vector<unsigned char> m_batch;
    std::vector<unsigned char> m_prior;
    held::Hold m_held;
    std::size_t m_batchRows { 0 };
    std::size_t m_batchNext { 0 };
    // Where the current IDAT chunk's data stands, and its checksum so far.
    std::uint64_t m_chunkAt { 0 };
    std::uint64_t m_chunkLeft { 0 };
    std::uint32_t m_chunkCrc { 0 };
    bool m_dataEnded { false };
};

} // namespace gdiplus
