/*
 * Judges from a file's leading bytes whether it holds plain 24-bit BMP rows and where they lie,
 * and turns such rows into upright 32-bit pixels. FindBmpLayout writes its result only after the
 * last check, so a refusal leaves the caller's layout as it was. BmpPixelsFitInFile is a wider
 * test, which passes whatever it can't measure. UprightPart takes rows still in file order, so it
 * needs the row direction that FindBmpLayout derives from the sign of the height.
 */
#include "gdiplus/BmpRows.h"

#include <cstring>

namespace gdiplus {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kBiRgb = 0;
// Pictures larger than this go to the ordinary reader, which has its own limits.
constexpr std::int64_t kMaxSide = 1 << 16;
constexpr std::int64_t kMaxPixels = std::int64_t { 1 } << 30;

// The top byte is made unsigned before its shift, because 128 or more shifted by 24 doesn't fit in
// an int.
std::uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t { p[3] } << 24); }
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::int32_t I32(const unsigned char* p) { return static_cast<std::int32_t>(U32(p)); }

} // namespace

bool FindBmpLayout(const unsigned char* bytes, std::size_t headerSize, std::uint64_t size, BmpLayout& found)
{
    // headerSize is how many bytes may be read here, while size is the length of the whole file;
    // every field read below lies within these first 54 bytes.
    if (!bytes || headerSize < kFileHeaderSize + 40 || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    const std::uint32_t pixelOffset = U32(bytes + 10);
    const unsigned char* info = bytes + kFileHeaderSize;
    const std::uint32_t infoSize = U32(info);
    // The Windows information headers, from the plain one to the fifth version.
    if (infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 && infoSize != 124)
        return false;
    if (kFileHeaderSize + infoSize > size)
        return false;
    const std::int64_t width = I32(info + 4);
    const std::int64_t height = I32(info + 8);
    const std::uint16_t planes = U16(info + 12);
    const std::uint16_t bitsPerPixel = U16(info + 14);
    const std::uint32_t compression = U32(info + 16);
    if (planes != 1 || bitsPerPixel != 24 || compression != kBiRgb)
        return false;
    // Negated in 64 bits, so even the lowest 32-bit height has a positive counterpart.
    const std::int64_t rowCount = height < 0 ? -height : height;
    if (width <= 0 || rowCount == 0 || width > kMaxSide || rowCount > kMaxSide || width * rowCount > kMaxPixels)
        return false;

    // Rows are padded to a multiple of four bytes: a width of 5 has 15 bytes of pixels and a
    // stride of 16.
    const std::int64_t stride = (width * 3 + 3) / 4 * 4;
    if (pixelOffset < kFileHeaderSize + infoSize || pixelOffset > size)
        return false;
    // The offset was checked against size above, so the subtraction can't wrap round. The last row
    // must be there with its padding.
    if (static_cast<std::int64_t>(size - pixelOffset) < stride * rowCount)
        return false;

    found.pixelOffset = pixelOffset;
    found.width = static_cast<int>(width);
    found.rowCount = static_cast<int>(rowCount);
    found.stride = static_cast<qsizetype>(stride);
    found.bottomUp = height > 0;
    return true;
}

bool BmpPixelsFitInFile(const unsigned char* bytes, std::size_t size)
{
    if (!bytes || size < 2 || bytes[0] != 'B' || bytes[1] != 'M')
        return true;
    if (size < kFileHeaderSize + 40)
        return false;
    const std::uint32_t pixelOffset = U32(bytes + 10);
    if (pixelOffset >= size)
        return false;
    const unsigned char* info = bytes + kFileHeaderSize;
    const std::int64_t width = I32(info + 4);
    const std::int64_t height = I32(info + 8);
    const std::uint16_t bitsPerPixel = U16(info + 14);
    const std::uint32_t compression = U32(info + 16);
    // Uncompressed rows (plain, or with bit fields) have a size known from the header alone.
    const bool uncompressed = compression == kBiRgb || compression == 3 || compression == 6;
    if (!uncompressed || width <= 0 || height == 0 || bitsPerPixel == 0 || bitsPerPixel > 32)
        return true;
    const std::int64_t rowCount = height < 0 ? -height : height;
    // With width and depth at least 1, the stride is at least 4, so the division below never meets
    // zero.
    const std::int64_t stride = (width * bitsPerPixel + 31) / 32 * 4;
    // Counted in whole rows: the product of two header fields may not fit in 64 bits.
    return static_cast<std::int64_t>(size - pixelOffset) / stride >= rowCount;
}

QImage UprightPart(const QImage& rows, bool bottomUp, const QRect& part)
{
    const QRect inside = part & rows.rect();
    QImage upright(inside.size(), QImage::Format_RGB32);
    // A part wholly outside the picture leaves an empty size, and so a null image.
    if (upright.isNull())
        return upright;
    for (int y = 0; y < inside.height(); ++y) {
        const int pictureRow = inside.top() + y;
        const uchar* from = rows.constScanLine(bottomUp ? rows.height() - 1 - pictureRow : pictureRow) + 3 * inside.left();
        auto* to = reinterpret_cast<QRgb*>(upright.scanLine(y));
        for (int x = 0; x < inside.width(); ++x, from += 3)
            to[x] = qRgb(from[2], from[1], from[0]);
    }
    return upright;
}

} // namespace gdiplus
