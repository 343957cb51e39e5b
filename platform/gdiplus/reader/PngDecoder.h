#pragma once

#include "DecodeBudget.h"
#include "FileSnapshot.h"
#include "HeldMemory.h"
#include "PngInflater.h"

#include <QImage>

#include <cstddef>
#include <memory>
#include <vector>

struct png_struct_def;
struct png_info_def;

namespace gdiplus {

// Decodes a PNG file row by row, from the top, with libpng (the most common kinds with the faster
// PngInflater, to the same rows): each row in the format that Qt's own reader gives for such a
// file, or one that converts to the painter's format as that does.
class PngDecoder {
public:
    // Reads the header from the start of the file; null when it is not a PNG that libpng reads.
    static std::unique_ptr<PngDecoder> Start(FileSnapshot& file);
    ~PngDecoder();
    PngDecoder(const PngDecoder&) = delete;
    PngDecoder& operator=(const PngDecoder&) = delete;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Interlaced rows come in seven passes over the whole picture, so they cannot be decoded one
    // by one: DecodePasses decodes such a picture.
    bool Interlaced() const { return m_interlaced; }
    // RGB32, ARGB32 (not premultiplied) or RGBA64.
    QImage::Format RowFormat() const { return m_rowFormat; }
    std::size_t RowBytes() const { return m_rowBytes; }

    // The row that DecodeRow decodes next.
    int NextRow() const { return m_nextRow; }
    // Decodes the next row into RowBytes() bytes at row; false when the file is damaged, comes up
    // short or cannot be read.
    bool DecodeRow(unsigned char* row);
    // Decodes the next row without keeping it, only as far as the rows below it need; libpng
    // puts it in scratch, RowBytes() bytes.
    bool SkipRow(unsigned char* scratch);
    // Decodes every pass of an interlaced picture, each row into RowBytes() bytes at rowFor(y), the
    // same for a row in every pass (the passes fill in its pixels one after another), or into
    // scratch where rowFor gives null. False as DecodeRow is.
    template <typename RowFor>
    bool DecodePasses(RowFor&& rowFor, unsigned char* scratch)
    {
        for (int pass = 0; pass < m_passes; ++pass)
            for (int y = 0; y < m_height; ++y) {
                // The fast inflater needs no row to decode one it does not keep.
                unsigned char* row = rowFor(y);
                if (!DecodePassRow(row ? row : m_fast ? nullptr : scratch) || ((y & 15) == 0 && DecodeBudget::Spent()))
                    return false;
            }
        return true;
    }
    // Decodes the rows below the last one decoded without keeping them, and reads the image data
    // to its end, as libpng checks a file that it decodes whole.
    bool DecodeRest(unsigned char* scratch);
    // Whether decoding stopped because the file could not be read, rather than being damaged.
    bool ReadFailed() const { return m_fast ? m_fast->ReadFailed() : m_readFailed; }
    // Whether it stopped because the file ends before its pixels do.
    bool CutShort() const { return m_fast ? m_fast->CutShort() : m_fileEnded; }

private:
    explicit PngDecoder(FileSnapshot& file);
    bool ReadHeader();
    bool DecodePassRow(unsigned char* row);
    // libpng's call for more of the file.
    static void Read(png_struct_def* png, unsigned char* data, std::size_t length);

    FileSnapshot& m_file;
    std::unique_ptr<PngInflater> m_fast;
    std::uint64_t m_position { 0 };
    std::vector<unsigned char> m_buffer;
    std::size_t m_bufferStart { 0 };
    std::size_t m_bufferEnd { 0 };
    bool m_readFailed { false };
    bool m_fileEnded { false };
    held::Hold m_held;

    png_struct_def* m_png { nullptr };
    png_info_def* m_info { nullptr };
    int m_width { 0 };
    int m_height { 0 };
    bool m_interlaced { false };
    int m_passes { 1 };
    QImage::Format m_rowFormat { QImage::Format_RGB32 };
    std::size_t m_rowBytes { 0 };
    int m_nextRow { 0 };
};

} // namespace gdiplus
