#include "PngDecoder.h"

#include <png.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace gdiplus {

namespace {

// How much of the file is read from its storage at once.
constexpr std::size_t kBufferBytes = std::size_t { 256 } << 10;

// The chunks that say nothing of the pixels drawn: skipped as they are read, never held.
constexpr png_byte kMetadataChunks[] = "tEXt\0zTXt\0iTXt\0pCAL\0sCAL\0sPLT\0eXIf\0tIME\0hIST\0";

void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void Quiet(png_structp, png_const_charp) { }

// libpng's own memory, in the account of what reading pictures holds: each block carries its size.
png_voidp Allocate(png_structp, png_alloc_size_t bytes)
{
    if (bytes > SIZE_MAX - alignof(std::max_align_t))
        return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(bytes + alignof(std::max_align_t)));
    if (!block)
        return nullptr;
    std::memcpy(block, &bytes, sizeof bytes);
    held::Add(bytes);
    return block + alignof(std::max_align_t);
}

void Free(png_structp, png_voidp pointer)
{
    if (!pointer)
        return;
    unsigned char* block = static_cast<unsigned char*>(pointer) - alignof(std::max_align_t);
    png_alloc_size_t bytes = 0;
    std::memcpy(&bytes, block, sizeof bytes);
    held::Remove(bytes);
    std::free(block);
}

// A palette shorter than its pixels' indices can reach, filled up with its first entry (its colour
// and its transparency), as Qt's reader makes of an index past the palette; libpng would give black.
void PadPalette(png_structp png, png_infop info, int depth)
{
    png_colorp colours = nullptr;
    int count = 0;
    const int reach = 1 << depth;
    if (!png_get_PLTE(png, info, &colours, &count) || count <= 0 || count >= reach)
        return;
    png_color padded[256];
    std::memcpy(padded, colours, sizeof(png_color) * static_cast<std::size_t>(count));
    png_bytep alphas = nullptr;
    int transparent = 0;
    const bool hasAlphas = png_get_tRNS(png, info, &alphas, &transparent, nullptr) && alphas && transparent > 0;
    png_byte paddedAlphas[256];
    for (int i = 0; i < reach; ++i)
        paddedAlphas[i] = i < count ? (hasAlphas && i < transparent ? alphas[i] : 0xff) : (hasAlphas ? alphas[0] : 0xff);
    for (int i = count; i < reach; ++i)
        padded[i] = padded[0];
    png_set_PLTE(png, info, padded, reach);
    if (hasAlphas)
        png_set_tRNS(png, info, paddedAlphas, reach, nullptr);
}

} // namespace

PngDecoder::PngDecoder(FileSnapshot& file)
    : m_file(file)
{
}

PngDecoder::~PngDecoder()
{
    if (m_png)
        png_destroy_read_struct(&m_png, m_info ? &m_info : nullptr, nullptr);
}

std::unique_ptr<PngDecoder> PngDecoder::Start(FileSnapshot& file)
{
    std::unique_ptr<PngDecoder> decoder(new PngDecoder(file));
    if ((decoder->m_fast = PngInflater::Start(file))) {
        decoder->m_width = decoder->m_fast->Width();
        decoder->m_height = decoder->m_fast->Height();
        decoder->m_rowFormat = decoder->m_fast->RowFormat();
        decoder->m_rowBytes = decoder->m_fast->RowBytes();
        decoder->m_interlaced = decoder->m_fast->Interlaced();
        decoder->m_passes = decoder->m_interlaced ? 7 : 1;
        return decoder;
    }
    decoder->m_buffer.resize(kBufferBytes);
    decoder->m_held.Resize(kBufferBytes);
    decoder->m_png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, Fail, Quiet, nullptr, Allocate, Free);
    if (!decoder->m_png)
        return nullptr;
    // No chunk can hold more than the file does: a few bytes claiming a gigabyte cost nothing.
    png_set_chunk_malloc_max(decoder->m_png, static_cast<png_alloc_size_t>(std::max<std::uint64_t>(file.Size(), 1)));
    png_set_keep_unknown_chunks(decoder->m_png, PNG_HANDLE_CHUNK_NEVER, kMetadataChunks, static_cast<int>(sizeof kMetadataChunks / 5));
    decoder->m_info = png_create_info_struct(decoder->m_png);
    if (!decoder->m_info || !decoder->ReadHeader())
        return nullptr;
    return decoder;
}

void PngDecoder::Read(png_structp png, png_bytep data, std::size_t length)
{
    auto* decoder = static_cast<PngDecoder*>(png_get_io_ptr(png));
    bool short_ = false;
    while (length > 0 && !short_) {
        if (decoder->m_bufferStart == decoder->m_bufferEnd) {
            const std::uint64_t left = decoder->m_file.Size() - std::min(decoder->m_position, decoder->m_file.Size());
            const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(kBufferBytes, left));
            // A file that ends early is damaged; one that cannot be read is another matter.
            decoder->m_readFailed = size > 0 && !decoder->m_file.ReadAt(decoder->m_position, decoder->m_buffer.data(), size);
            short_ = size == 0 || decoder->m_readFailed;
            decoder->m_fileEnded = size == 0;
            decoder->m_position += size;
            decoder->m_bufferStart = 0;
            decoder->m_bufferEnd = short_ ? 0 : size;
            continue;
        }
        const std::size_t part = std::min(length, decoder->m_bufferEnd - decoder->m_bufferStart);
        std::memcpy(data, decoder->m_buffer.data() + decoder->m_bufferStart, part);
        decoder->m_bufferStart += part;
        data += part;
        length -= part;
    }
    // Nothing of ours is alive between here and libpng's jump back to our caller.
    if (short_)
        png_error(png, "short");
}

// The transformations give each kind of PNG in the form that Qt's reader converts from: 8-bit
// rows as 32-bit pixels with or without alpha, 16-bit rows as 64-bit ones.
bool PngDecoder::ReadHeader()
{
    png_structp png = m_png;
    png_infop info = m_info;
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, this, Read);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int depth = png_get_bit_depth(png, info);
    const int colour = png_get_color_type(png, info);
    const bool alpha = (colour & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    if (width == 0 || height == 0 || width > 0x7fffffff / 8 || height > 0x7fffffff)
        return false;
    if (colour == PNG_COLOR_TYPE_PALETTE)
        PadPalette(png, info, depth);
    m_interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    if (m_interlaced)
        m_passes = png_set_interlace_handling(png);
    png_set_expand(png);
    if (!(colour & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(png);
    if (depth == 16) {
        png_set_swap(png);
        if (!alpha)
            png_set_add_alpha(png, 0xffff, PNG_FILLER_AFTER);
        m_rowFormat = QImage::Format_RGBA64;
    } else {
        png_set_bgr(png);
        if (!alpha)
            png_set_filler(png, 0xff, PNG_FILLER_AFTER);
        m_rowFormat = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    }
    png_read_update_info(png, info);
    m_width = static_cast<int>(width);
    m_height = static_cast<int>(height);
    m_rowBytes = png_get_rowbytes(png, info);
    return m_rowBytes == static_cast<std::size_t>(width) * (depth == 16 ? 8 : 4);
}

bool PngDecoder::DecodePassRow(unsigned char* row)
{
    if (m_fast)
        return m_fast->DecodePassRow(row);
    png_structp png = m_png;
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_row(png, row, nullptr);
    return true;
}

bool PngDecoder::DecodeRest(unsigned char* scratch)
{
    if (m_fast)
        return m_fast->Finish();
    // libpng reads to the end of the image data, and checks it, with the last row (of the last
    // pass, for an interlaced picture).
    if (m_interlaced)
        return true;
    while (m_nextRow < m_height)
        if (DecodeBudget::Spent() || !DecodeRow(scratch))
            return false;
    return true;
}

bool PngDecoder::SkipRow(unsigned char* scratch)
{
    return DecodeRow(m_fast ? nullptr : scratch);
}

bool PngDecoder::DecodeRow(unsigned char* row)
{
    if (m_fast) {
        if (!m_fast->DecodeRow(row))
            return false;
        ++m_nextRow;
        return true;
    }
    png_structp png = m_png;
    if (m_nextRow >= m_height || setjmp(png_jmpbuf(png)))
        return false;
    png_read_row(png, row, nullptr);
    ++m_nextRow;
    return true;
}

} // namespace gdiplus
