/*
 * Turns a function that gives each pixel's colour into PNG, BMP and JPEG files. For a PNG, rows
 * are packed one at a time in the layout of the chosen kind and fed to libpng, whose output
 * gathers in a byte array; that may then be cut into other chunk sizes before it goes to disk.
 * JPEG rows go straight to the open file, while a BMP is first built whole as an image. An
 * interlaced PNG asks for the same pixel once per pass, so the colour function must give the same
 * answer each time. Failures that are caught come back as false or as an empty array.
 */
#include "EncodedPictures.h"

#include <QImage>

#include <cstdio>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>

#include <memory>
#include <vector>

namespace encoded {

namespace {

// unique_ptr skips its deleter when it holds null, so a File from a failed fopen is harmless to
// destroy. The result of fclose is lost here; a caller that needs it has to release the file and
// close it itself.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File OpenForWriting(const QString& path) { return File(std::fopen(path.toLocal8Bit().constData(), "wb")); }

// Must agree with BitDepth and PackRow on every kind, since libpng reads as many bytes from a row
// as the colour type and depth given in the header imply.
int ColourType(PngKind kind)
{
    switch (kind) {
    case PngKind::Rgb8:
    case PngKind::RgbKey8:
    case PngKind::Rgb16:
        return PNG_COLOR_TYPE_RGB;
    case PngKind::Rgba8:
    case PngKind::Rgba16:
        return PNG_COLOR_TYPE_RGB_ALPHA;
    case PngKind::Gray8:
    case PngKind::Gray1:
    case PngKind::Gray2:
    case PngKind::Gray4:
    case PngKind::Gray16:
        return PNG_COLOR_TYPE_GRAY;
    case PngKind::GrayAlpha8:
    case PngKind::GrayAlpha16:
        return PNG_COLOR_TYPE_GRAY_ALPHA;
    case PngKind::Palette8:
    case PngKind::PaletteAlpha8:
    case PngKind::Palette4:
    case PngKind::ShortPalette8:
    case PngKind::ShortPalette4:
        return PNG_COLOR_TYPE_PALETTE;
    }
    // Reached only by a value the switch does not list. A new kind needs a case above, or its
    // header would say RGB whatever PackRow stores.
    return PNG_COLOR_TYPE_RGB;
}

// Bits per sample, not per pixel: Rgba16 gives 16 though each of its pixels takes 64 bits. A kind
// without a case gets 8.
int BitDepth(PngKind kind)
{
    switch (kind) {
    case PngKind::Rgb16:
    case PngKind::Rgba16:
    case PngKind::Gray16:
    case PngKind::GrayAlpha16:
        return 16;
    case PngKind::Gray1:
        return 1;
    case PngKind::Gray2:
        return 2;
    case PngKind::Gray4:
    case PngKind::Palette4:
    case PngKind::ShortPalette4:
        return 4;
    default:
        return 8;
    }
}

unsigned char Channel(unsigned pixel, int shift) { return static_cast<unsigned char>((pixel >> shift) & 0xFF); }

// One row in the file's layout.
// Not inlined: WritePng calls it between setjmp and libpng's jump, and keeps nothing of its own there.
[[gnu::noinline]] void PackRow(const PngPicture& picture, int y, const PixelAt& pixel, std::vector<unsigned char>& row)
{
    unsigned char* to = row.data();
    // Kinds below 8 bits OR their pixels into the row, so bits left from the row before would mix
    // with the new ones.
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < picture.width; ++x) {
        const unsigned p = pixel(x, y);
        const unsigned char a = Channel(p, 24), r = Channel(p, 16), g = Channel(p, 8), b = Channel(p, 0);
        switch (picture.kind) {
        case PngKind::Rgb8:
        case PngKind::RgbKey8:
            *to++ = r, *to++ = g, *to++ = b;
            break;
        case PngKind::Rgba8:
            *to++ = r, *to++ = g, *to++ = b, *to++ = a;
            break;
        case PngKind::Gray8:
            *to++ = g;
            break;
        case PngKind::GrayAlpha8:
            *to++ = g, *to++ = a;
            break;
        case PngKind::Palette8:
        case PngKind::PaletteAlpha8:
        // The index is the low byte as it is, so with ShortPalette8 it can lie past the 100
        // colours that EncodePng defines.
        case PngKind::ShortPalette8:
            *to++ = static_cast<unsigned char>(p & 0xFF);
            break;
        case PngKind::Gray1:
        case PngKind::Gray2:
        case PngKind::Gray4:
        case PngKind::Palette4:
        case PngKind::ShortPalette4: {
            // Packed from the high bits down: greys by their top bits, a palette by its low bits.
            const int depth = BitDepth(picture.kind);
            const bool palette = picture.kind == PngKind::Palette4 || picture.kind == PngKind::ShortPalette4;
            const unsigned value = palette ? (p & 0x0F) : (g >> (8 - depth));
            // With depth 2, pixel 5 starts at bit 10: byte 10 / 8 = 1, shift 8 - 2 - 10 % 8 = 4,
            // so it fills bits 5 and 4 of the second byte, just after pixel 4.
            const int shift = 8 - depth - (x * depth) % 8;
            row[static_cast<std::size_t>(x * depth / 8)] |= static_cast<unsigned char>(value << shift);
            break;
        }
        // PNG stores 16-bit samples high byte first, so the green value leads. At x = 2, y = 1
        // with green 100 the bytes are 100 and 19, the sample 25619.
        case PngKind::Gray16:
            *to++ = g, *to++ = static_cast<unsigned char>(x * 7 + y * 5);
            break;
        case PngKind::GrayAlpha16:
            *to++ = g, *to++ = static_cast<unsigned char>(x * 3 + y), *to++ = a, *to++ = static_cast<unsigned char>(x + y * 11);
            break;
        case PngKind::Rgb16:
            // The low bytes vary too, so that a reader's rounding of them shows.
            *to++ = r, *to++ = static_cast<unsigned char>(x * 7 + y), *to++ = g, *to++ = static_cast<unsigned char>(x + y * 3), *to++ = b, *to++ = 0x80;
            break;
        case PngKind::Rgba16:
            *to++ = r, *to++ = 0x7F, *to++ = g, *to++ = static_cast<unsigned char>(x * 5), *to++ = b, *to++ = 0xFF, *to++ = a, *to++ = static_cast<unsigned char>(y * 3);
            break;
        }
    }
}

// libpng takes a mask of allowed filters: one flag forces that filter on the rows, and all the
// flags together let it choose for each row.
int Filters(PngFilter filter)
{
    switch (filter) {
    case PngFilter::None:
        return PNG_FILTER_NONE;
    case PngFilter::Sub:
        return PNG_FILTER_SUB;
    case PngFilter::Up:
        return PNG_FILTER_UP;
    case PngFilter::Average:
        return PNG_FILTER_AVG;
    case PngFilter::Paeth:
        return PNG_FILTER_PAETH;
    case PngFilter::Adaptive:
        return PNG_ALL_FILTERS;
    }
    return PNG_FILTER_NONE;
}

// A chunk as the file holds it: length, type, data and checksum.
void AppendChunk(QByteArray& to, const char* type, const char* data, qsizetype length)
{
    const auto length32 = static_cast<png_uint_32>(length);
    const char size[4] = { char(length32 >> 24), char(length32 >> 16), char(length32 >> 8), char(length32) };
    to.append(size, 4);
    // Type and data are joined first because the checksum covers both, but not the length.
    QByteArray body(type, 4);
    body.append(data, length);
    to.append(body);
    const png_uint_32 crc = static_cast<png_uint_32>(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), static_cast<uInt>(body.size())));
    const char sum[4] = { char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc) };
    to.append(sum, 4);
}

// Reads through unsigned char, since a plain char of 0x80 or more may be negative and would spoil
// the upper bits of the result.
png_uint_32 BigEndian(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return (png_uint_32 { b[0] } << 24) | (png_uint_32 { b[1] } << 16) | (png_uint_32 { b[2] } << 8) | b[3];
}

// The same file with its image data cut into chunks of those sizes.
QByteArray Rechunk(const QByteArray& png, int firstChunk, int chunkBytes)
{
    QByteArray head, data, tail;
    // Chunks start after the 8-byte signature, which is copied over unchanged below.
    qsizetype at = 8;
    // Twelve bytes is the smallest chunk: length, type and checksum of 4 each around no data.
    while (at + 12 <= png.size()) {
        const qsizetype length = BigEndian(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        // Only the contents of the IDAT chunks are joined, as together they form one compressed
        // stream that may be cut anywhere. Other chunks are copied whole, checksum included, and
        // whether image data has been seen yet decides if they go before or after it.
        if (type == "IDAT")
            data.append(png.mid(at + 8, length));
        else
            (data.isEmpty() ? head : tail).append(png.mid(at, length + 12));
        at += length + 12;
    }
    QByteArray out = png.left(8) + head;
    // With 100 bytes of data, a first chunk of 10 and then 40, the cuts are 10, 40, 40 and 10.
    // Both sizes must be above zero, or the loop would not advance.
    for (qsizetype from = 0, size = firstChunk; from < data.size(); from += size, size = chunkBytes) {
        size = std::min<qsizetype>(size, data.size() - from);
        AppendChunk(out, "IDAT", data.constData() + from, size);
    }
    return out + tail;
}

// The pointer is the byte array that EncodePng registers with png_set_write_fn; it has to live as
// long as libpng may write.
void AppendWritten(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
}

// Nothing to flush in memory, but the function must exist: given null, libpng falls back on its
// own flush, which would treat the byte array as a FILE.
void Flushed(png_structp) { }

} // namespace

QByteArray EncodePng(const PngPicture& picture, const PixelAt& pixel)
{
    QByteArray written;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    // Eight bytes per pixel fit the widest kind, Rgba16, and the extra one keeps the buffer from
    // being empty. It is made before setjmp so that a jump back stays within its lifetime and the
    // return frees it.
    std::vector<unsigned char> row(static_cast<std::size_t>(picture.width) * 8 + 1);
    // With no error handlers given, libpng reports an error by jumping back here, so this must
    // come before the calls that can fail.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &written, AppendWritten, Flushed);
    png_set_compression_level(png, picture.level);
    png_set_compression_strategy(png, picture.strategy);
    png_set_filter(png, 0, Filters(picture.filter));
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), BitDepth(picture.kind),
        ColourType(picture.kind), picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    png_byte alphas[256];
    if (ColourType(picture.kind) == PNG_COLOR_TYPE_PALETTE) {
        for (int i = 0; i < 256; ++i) {
            // The values wrap at 256: index 100 is red 100, green 155, blue 700 - 512 = 188, with
            // alpha 300 - 256 = 44 where alphas are written.
            palette[i] = { static_cast<png_byte>(i), static_cast<png_byte>(255 - i), static_cast<png_byte>(i * 7) };
            alphas[i] = static_cast<png_byte>(i * 3);
        }
        const int colours = picture.kind == PngKind::Palette4 ? 16 : picture.kind == PngKind::ShortPalette4 ? 10
            : picture.kind == PngKind::ShortPalette8                                  ? 100
                                                                                      : 256;
        png_set_PLTE(png, info, palette, colours);
        // Indices past the palette written as they are, as some encoders write them.
        png_set_check_for_invalid_index(png, 0);
        if (picture.kind == PngKind::PaletteAlpha8)
            png_set_tRNS(png, info, alphas, 256, nullptr);
    }
    png_color_16 key {};
    if (picture.kind == PngKind::RgbKey8) {
        // PNG transparency by key goes by colour, so any other pixel with the same red, green and
        // blue turns transparent too.
        const unsigned p = pixel(0, 0);
        key.red = Channel(p, 16), key.green = Channel(p, 8), key.blue = Channel(p, 0);
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    // Writes out what was set in info, so palette and transparency have to be set before it.
    png_write_info(png, info);
    // Seven passes for Adam7. Each pass is handed all the full-width rows, and libpng picks out
    // the pixels that belong to it.
    const int passes = picture.interlaced ? png_set_interlace_handling(png) : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < picture.height; ++y) {
            PackRow(picture, y, pixel, row);
            png_write_row(png, row.data());
        }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Without a size for the later chunks the first one's is used again, which also keeps zero
    // from reaching Rechunk.
    return picture.firstChunk > 0 ? Rechunk(written, picture.firstChunk, picture.chunkBytes > 0 ? picture.chunkBytes : picture.firstChunk) : written;
}

bool WritePng(const QString& path, const PngPicture& picture, const PixelAt& pixel)
{
    const QByteArray png = EncodePng(picture, pixel);
    File file = OpenForWriting(path);
    // fwrite may leave bytes in the stream's buffer, so a full disk can show only when fclose
    // flushes them. The file is released first so that FileCloser does not close it a second time;
    // if an earlier test fails, FileCloser does the closing.
    return !png.isEmpty() && file && std::fwrite(png.constData(), 1, static_cast<std::size_t>(png.size()), file.get()) == static_cast<std::size_t>(png.size())
        && std::fclose(file.release()) == 0;
}

// No pixel rows are made, so a huge picture costs no more than a small one. A size that libpng
// refuses, such as zero, comes back through setjmp as false.
bool WritePngHeader(const QString& path, int width, int height, bool interlaced)
{
    File file = OpenForWriting(path);
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
        interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The start of the pixels' chunk, where readers find the header complete.
    static const png_byte kName[5] = "IDAT";
    static const png_byte kStart[2] = { 0x78, 0x01 };
    // Written as a raw chunk, past libpng's row writer. The chunk itself is complete, with its
    // length of 2 and its checksum; it is the compressed stream inside that breaks off, and no end
    // chunk follows.
    png_write_chunk(png, kName, kStart, sizeof kStart);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool WriteBmp(const QString& path, int width, int height, const PixelAt& pixel)
{
    // This format has no alpha, so the top byte of each colour is dropped.
    QImage picture(width, height, QImage::Format_RGB888);
    // Null for a width or height that is not positive, or when the memory cannot be had.
    if (picture.isNull())
        return false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, pixel(x, y));
    return picture.save(path, "BMP");
}

namespace {

bool WriteJpegSampled(const QString& path, int width, int height, const PixelAt& pixel, bool cmyk, int lumaColumns);

} // namespace

bool WriteJpeg(const QString& path, int width, int height, const PixelAt& pixel, bool cmyk)
{
    return WriteJpegSampled(path, width, height, pixel, cmyk, 2);
}

bool WriteJpeg411(const QString& path, int width, int height, const PixelAt& pixel)
{
    return WriteJpegSampled(path, width, height, pixel, false, 4);
}

namespace {

// lumaColumns matters only when it is 4 and the picture is RGB; otherwise libjpeg's default
// sampling stays, which for RGB input is one colour sample for 2 by 2 pixels.
bool WriteJpegSampled(const QString& path, int width, int height, const PixelAt& pixel, bool cmyk, int lumaColumns)
{
    File file = OpenForWriting(path);
    if (!file)
        return false;
    jpeg_compress_struct compress {};
    jpeg_error_mgr errors {};
    // Set before the compressor is created, since creating it can already report errors through
    // this handler.
    compress.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compress);
    jpeg_stdio_dest(&compress, file.get());
    compress.image_width = static_cast<JDIMENSION>(width);
    compress.image_height = static_cast<JDIMENSION>(height);
    const int components = cmyk ? 4 : 3;
    compress.input_components = components;
    compress.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    // Picks its defaults from in_color_space, so that has to be set before; quality and sampling
    // come after, or they would be overwritten.
    jpeg_set_defaults(&compress);
    jpeg_set_quality(&compress, 90, TRUE);
    // Brightness gets 4 samples across and 1 down to the colours' 1 by 1: a row 16 pixels wide
    // keeps 16 brightness samples and 4 of each colour.
    if (!cmyk && lumaColumns == 4) {
        compress.comp_info[0].h_samp_factor = 4;
        compress.comp_info[0].v_samp_factor = 1;
    }
    jpeg_start_compress(&compress, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * components);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (compress.next_scanline < compress.image_height) {
        const int y = static_cast<int>(compress.next_scanline);
        for (int x = 0; x < width; ++x) {
            const unsigned p = pixel(x, y);
            unsigned char* at = &row[static_cast<std::size_t>(components * x)];
            // In CMYK these bytes are cyan, magenta and yellow. Stored inverted they equal red,
            // green and blue: a red of 200 stands for 55 of cyan ink.
            at[0] = Channel(p, 16), at[1] = Channel(p, 8), at[2] = Channel(p, 0);
            // Inverted, as the Adobe marker that the writer adds says: no black at all.
            if (cmyk)
                at[3] = 255;
        }
        JSAMPROW rows[1] = { row.data() };
        jpeg_write_scanlines(&compress, rows, 1);
    }
    // Writes out what libjpeg still buffers, so it must run while the file is open; the file
    // closes when the function returns.
    jpeg_finish_compress(&compress);
    jpeg_destroy_compress(&compress);
    return true;
}

} // namespace

} // namespace encoded
