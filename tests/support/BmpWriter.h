#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

#include <cstdint>

// Writes BMP files of every kind, for tests: palettes of 1, 4 and 8 bits, run-length encoding,
// 16 bits with and without bit fields, 24 and 32 bits, rows bottom-up or top-down.
namespace bmp {

enum class Kind { Palette1, Palette4, Palette8, Rle4, Rle8, Rgb555, Bitfields565, Rgb24, Rgb32, Bitfields32 };

struct Picture {
    Kind kind { Kind::Rgb24 };
    int width { 16 };
    int height { 16 };
    bool topDown { false };
};

// A picture with detail in both directions, so that misplaced or mirrored rows show.
QByteArray Encode(const Picture& picture);

// A square picture of the given kind whose pixels take no disk: the header, then a hole, which
// reads as zeros. Written beside path and renamed over it.
bool WriteSparse(const QString& path, Kind kind, int side, int bitsPerPixel);

// The little-endian header fields, for making broken files out of good ones.
void PutU16(QByteArray& bytes, int offset, std::uint16_t value);
void PutU32(QByteArray& bytes, int offset, std::uint32_t value);

} // namespace bmp
