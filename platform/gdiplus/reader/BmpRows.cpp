#include "BmpRows.h"

#include "rtl/LittleEndian.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

namespace gdiplus {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kBiRgb = 0;
// Pictures larger than this go to the ordinary reader, which has its own limits.
constexpr std::int64_t kMaxSide = 1 << 16;
constexpr std::int64_t kMaxPixels = std::int64_t { 1 } << 30;

using rtl::LittleEndian16;
using rtl::LittleEndian32;
std::int32_t I32(const unsigned char* p) { return static_cast<std::int32_t>(LittleEndian32(p)); }

// The fields of a BMP's file and information headers that say where its pixels lie.
struct BmpHeader {
    std::uint32_t pixelOffset;
    std::uint32_t infoSize;
    std::int64_t width;
    std::int64_t rowCount;
    bool bottomUp;
    std::uint16_t planes;
    std::uint16_t bitsPerPixel;
    std::uint32_t compression;

    // The bytes of one row: rows are padded to whole 32-bit words.
    std::int64_t Stride() const { return (width * bitsPerPixel + 31) / 32 * 4; }
    // The bytes of a row's pixels without its padding, all the last row needs.
    std::int64_t PixelBytes() const { return (width * bitsPerPixel + 7) / 8; }
    // Plain rows, or rows with bit fields: their size is known from the header alone.
    bool Uncompressed() const { return compression == kBiRgb || compression == 3 || compression == 6; }
};

// The header of a BMP, or none when the bytes do not start one: too short for the headers, or
// without the BM signature.
std::optional<BmpHeader> ReadBmpHeader(const unsigned char* bytes, std::size_t size)
{
    if (!bytes || size < kFileHeaderSize + 40 || bytes[0] != 'B' || bytes[1] != 'M')
        return std::nullopt;
    const unsigned char* info = bytes + kFileHeaderSize;
    const std::int64_t height = I32(info + 8);
    return BmpHeader { LittleEndian32(bytes + 10), LittleEndian32(info), I32(info + 4), height < 0 ? -height : height,
        height > 0, LittleEndian16(info + 12), LittleEndian16(info + 14), LittleEndian32(info + 16) };
}

} // namespace

bool FindBmpLayout(const unsigned char* bytes, std::size_t headerSize, std::uint64_t size, BmpLayout& found)
{
    const std::optional<BmpHeader> header = ReadBmpHeader(bytes, headerSize);
    if (!header)
        return false;
    const BmpHeader& h = *header;
    // The Windows information headers, from the plain one to the fifth version.
    if (h.infoSize != 40 && h.infoSize != 52 && h.infoSize != 56 && h.infoSize != 108 && h.infoSize != 124)
        return false;
    if (kFileHeaderSize + h.infoSize > size || h.planes != 1 || h.bitsPerPixel != 24 || h.compression != kBiRgb)
        return false;
    if (h.width <= 0 || h.rowCount == 0 || h.width > kMaxSide || h.rowCount > kMaxSide || h.width * h.rowCount > kMaxPixels)
        return false;
    if (h.pixelOffset < kFileHeaderSize + h.infoSize || h.pixelOffset > size)
        return false;
    // Every pixel present is enough: the last row's padding may be missing.
    if (static_cast<std::int64_t>(size - h.pixelOffset) < h.Stride() * (h.rowCount - 1) + h.PixelBytes())
        return false;

    found.pixelOffset = h.pixelOffset;
    found.width = static_cast<int>(h.width);
    found.rowCount = static_cast<int>(h.rowCount);
    found.stride = static_cast<qsizetype>(h.Stride());
    found.bottomUp = h.bottomUp;
    return true;
}

bool BmpPixelsFitInFile(const unsigned char* bytes, std::size_t headerSize, std::uint64_t size)
{
    if (!bytes || headerSize < 2 || bytes[0] != 'B' || bytes[1] != 'M')
        return true;
    const std::optional<BmpHeader> header = ReadBmpHeader(bytes, headerSize);
    if (!header || header->pixelOffset >= size)
        return false;
    const BmpHeader& h = *header;
    if (!h.Uncompressed() || h.width <= 0 || h.rowCount == 0 || h.bitsPerPixel == 0 || h.bitsPerPixel > 32)
        return true;
    // Counted in whole rows, as the product of two header fields may not fit in 64 bits, the last
    // without its padding: every pixel present is enough.
    const std::int64_t lastRow = h.PixelBytes();
    const std::int64_t available = static_cast<std::int64_t>(size - h.pixelOffset);
    return available >= lastRow && (available - lastRow) / h.Stride() >= h.rowCount - 1;
}

reader::Refusal DiagnoseBmp(const unsigned char* bytes, std::size_t headerSize, std::uint64_t size, std::uint64_t memoryLimit)
{
    reader::Refusal refusal {};
    const auto kindNotRead = [&refusal](const char* what) {
        refusal.kind = RefusalKind::KindNotRead;
        std::strncpy(refusal.what, what, sizeof refusal.what - 1);
        return refusal;
    };
    const std::optional<BmpHeader> header = ReadBmpHeader(bytes, headerSize);
    refusal.kind = RefusalKind::DamagedHeader;
    if (!header)
        return refusal;
    const BmpHeader& h = *header;
    // OS/2's second header, whose compressions 3 and 4 are Huffman codes and 24-bit runs.
    const bool os2 = h.infoSize == 64 || h.infoSize == 16;
    if (os2 && h.compression == 3)
        return kindNotRead("Huffman-coded BMP");
    if (os2 && h.compression == 4)
        return kindNotRead("BMP of 24-bit runs");
    if (h.compression == 4)
        return kindNotRead("BMP holding JPEG data");
    if (h.compression == 5)
        return kindNotRead("BMP holding PNG data");
    if (h.compression == 6)
        return kindNotRead("BMP with alpha bit fields");
    if (h.bitsPerPixel == 64)
        return kindNotRead("64-bit BMP");
    const bool knownDepth = h.bitsPerPixel == 1 || h.bitsPerPixel == 2 || h.bitsPerPixel == 4 || h.bitsPerPixel == 8
        || h.bitsPerPixel == 16 || h.bitsPerPixel == 24 || h.bitsPerPixel == 32;
    if (h.planes != 1 || h.width <= 0 || h.rowCount == 0 || !knownDepth || h.pixelOffset < kFileHeaderSize + 12)
        return refusal;
    // In floating point: the product of two header fields may not fit in 64 bits.
    const double pixels = double(h.width) * double(h.rowCount);
    if (pixels * 4 > double(memoryLimit) || pixels > double(kMaxPixels)) {
        refusal.kind = RefusalKind::TooManyPixels;
        refusal.pixels = pixels >= 9.2e18 ? INT64_MAX : static_cast<std::int64_t>(pixels);
        return refusal;
    }
    const double promised = double(h.pixelOffset) + double(h.Stride()) * double(h.rowCount - 1) + double(h.PixelBytes());
    if (h.Uncompressed() && promised > double(size)) {
        refusal.kind = RefusalKind::CutShort;
        refusal.present = static_cast<std::int64_t>(std::min<std::uint64_t>(size, INT64_MAX));
        refusal.promised = static_cast<std::int64_t>(promised);
        return refusal;
    }
    // Whole, as far as its header tells, yet not read: a kind that Qt's reader does not take.
    if (os2)
        return kindNotRead("OS/2 BMP of the second version");
    if (h.bitsPerPixel == 2)
        return kindNotRead("2-bit BMP");
    const std::uint32_t colours = headerSize >= kFileHeaderSize + 36 ? LittleEndian32(bytes + kFileHeaderSize + 32) : 0;
    if (h.bitsPerPixel <= 8 && colours > (1u << h.bitsPerPixel)) {
        char palette[sizeof refusal.what];
        std::snprintf(palette, sizeof palette, "%u-colour palette BMP", colours);
        return kindNotRead(palette);
    }
    if (h.Uncompressed()) {
        refusal.kind = RefusalKind::DamagedHeader;
        return refusal;
    }
    // Runs that end before the picture does.
    refusal.kind = RefusalKind::CutShort;
    refusal.present = static_cast<std::int64_t>(std::min<std::uint64_t>(size, INT64_MAX));
    return refusal;
}

} // namespace gdiplus
