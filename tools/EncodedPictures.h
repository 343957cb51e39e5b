#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Pictures written row by row with libpng and libjpeg, so that even 100-megapixel ones are made
// without holding them in memory, in forms Qt's own writers do not make (interlaced PNGs, every
// PNG colour type and bit depth).
namespace encoded {

// RgbKey8 is 8-bit RGB with one colour made transparent (a tRNS chunk): that of the pixel at (0, 0).
enum class PngKind {
    Rgb8, RgbKey8, Rgba8, Gray8, GrayAlpha8, Palette8, PaletteAlpha8, Gray1, Rgb16, Rgba16,
    Gray2, Gray4, Gray16, GrayAlpha16, Palette4,
    // Palettes shorter than their pixels' indices reach: 100 colours for 8 bits, 10 for 4.
    ShortPalette8, ShortPalette4
};

// The filter every row is written with, or libpng's own choice row by row (Adaptive), as editors do.
enum class PngFilter { None, Sub, Up, Average, Paeth, Adaptive };

struct PngPicture {
    PngKind kind { PngKind::Rgb8 };
    int width { 1 };
    int height { 1 };
    bool interlaced { false };
    PngFilter filter { PngFilter::None };
    // zlib's level and strategy (Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED).
    int level { 1 };
    int strategy { 0 };
    // How the compressed image data is cut into IDAT chunks: the first chunk's size, then every
    // other's; 0 leaves libpng's own cut (8 KB chunks).
    int firstChunk { 0 };
    int chunkBytes { 0 };
};

// The colour of a picture pixel, 0xAARRGGBB, that a fixture puts there.
using PixelAt = std::function<unsigned(int x, int y)>;

// Writes a PNG of those pixels, as closely as its kind can hold them (palettes hold the pixels'
// 256 most common values by their low bits, greys their green). Fast zlib settings: what matters
// is the reading.
bool WritePng(const QString& path, const PngPicture& picture, const PixelAt& pixel);

// The PNG in memory, as WritePng writes it.
QByteArray EncodePng(const PngPicture& picture, const PixelAt& pixel);

// A PNG whose header names that size, and whose pixels stop after their first bytes.
bool WritePngHeader(const QString& path, int width, int height, bool interlaced);

// A 24-bit BMP of those pixels, through Qt's writer (whole in memory: for pictures of a few
// hundred megapixels at most).
bool WriteBmp(const QString& path, int width, int height, const PixelAt& pixel);

// A baseline JPEG of those pixels; in CMYK, stored inverted with an Adobe marker, as image
// editors write it.
bool WriteJpeg(const QString& path, int width, int height, const PixelAt& pixel, bool cmyk = false);
// A baseline RGB JPEG whose colours are sampled once for every four pixels of a row (4:1:1), as
// some cameras write them.
bool WriteJpeg411(const QString& path, int width, int height, const PixelAt& pixel);

} // namespace encoded
