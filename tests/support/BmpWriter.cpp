/*
 * Builds BMP files byte by byte from a computed pattern. Encode derives depth, compression, masks
 * and palette from the picture's kind, lays out the pixel rows first because the headers carry
 * their size, then joins file header, info block and pixels. WriteSparse keeps only the headers of
 * such a file, patches them for another size and extends the file without writing pixels. Numbers
 * are stored low byte first, whatever the host's byte order.
 */
#include "BmpWriter.h"

#include <QFile>
#include <QtEndian>

#include <cstdio>

#include <vector>

namespace bmp {

namespace {

int BitsOf(Kind kind)
{
    switch (kind) {
    case Kind::Palette1:
        return 1;
    case Kind::Palette4:
    case Kind::Rle4:
        return 4;
    case Kind::Palette8:
    case Kind::Rle8:
        return 8;
    case Kind::Rgb555:
    case Kind::Bitfields565:
        return 16;
    case Kind::Rgb24:
        return 24;
    case Kind::Rgb32:
    case Kind::Bitfields32:
        return 32;
    }
    return 24;
}

// The kinds that give 3 must be the ones for which Encode fills masks, since a reader then takes
// the colour layout from them.
std::uint32_t CompressionOf(Kind kind)
{
    switch (kind) {
    case Kind::Rle8:
        return 1;
    case Kind::Rle4:
        return 2;
    case Kind::Bitfields565:
    case Kind::Bitfields32:
        return 3;
    case Kind::Palette1:
    case Kind::Palette4:
    case Kind::Palette8:
    case Kind::Rgb555:
    case Kind::Rgb24:
    case Kind::Rgb32:
        return 0;
    }
    return 0;
}

QRgb PatternColor(int x, int y)
{
    return qRgb((x * 37 + y * 3) % 256, (y * 29 + 40) % 256, ((x + y) * 11 + 90) % 256);
}

// With 16 colours, row 0 reads 1, 0, 1, 1, 2, 2: halving x makes pairs, which the run-length kinds
// can pack, and column 0 is one higher. The remainder keeps the index inside the palette.
int PaletteIndex(int x, int y, int colours)
{
    return (x / 2 + y / 3 * 3 + (x == 0 ? 1 : 0)) % colours;
}

// Needs at least two colours, or it divides by zero. With two, index 0 is (0, 255, 0) and index 1
// is (255, 0, 97).
QRgb PaletteColor(int index, int colours)
{
    return qRgb(index * 255 / (colours - 1), 255 - index * 255 / (colours - 1), (index * 97) % 256);
}

void Append32(QByteArray& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void Append16(QByteArray& out, std::uint16_t v)
{
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>(v >> 8));
}

} // namespace

void PutU16(QByteArray& bytes, int offset, std::uint16_t value)
{
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>(value >> 8);
}

// Overwrites four bytes in place, so they must already exist at the offset.
void PutU32(QByteArray& bytes, int offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

QByteArray Encode(const Picture& picture)
{
    const int bits = BitsOf(picture.kind);
    const std::uint32_t compression = CompressionOf(picture.kind);
    const int colours = bits <= 8 ? (1 << bits) : 0;
    const bool rle = picture.kind == Kind::Rle4 || picture.kind == Kind::Rle8;
    std::vector<std::uint32_t> masks;
    if (picture.kind == Kind::Bitfields565)
        masks = { 0xF800, 0x07E0, 0x001F };
    if (picture.kind == Kind::Bitfields32)
        masks = { 0x00FF0000, 0x0000FF00, 0x000000FF };

    QByteArray pixels;
    // Rows are padded to whole groups of 4 bytes: 13 pixels of 24 bits are 312 bits, and 343 / 32
    // * 4 gives 40 bytes.
    const int stride = (picture.width * bits + 31) / 32 * 4;
    for (int row = 0; row < picture.height; ++row) {
        // Bottom-up files store the last row first: at height 7, stored row 0 is picture row 6.
        const int y = picture.topDown ? row : picture.height - 1 - row;
        if (rle) {
            // Runs of equal indices; an index pair per byte for 4 bits.
            int x = 0;
            while (x < picture.width) {
                const int index = PaletteIndex(x, y, colours);
                int run = 1;
                // The run's length is stored in one byte, hence the limit of 255.
                while (x + run < picture.width && run < 255 && PaletteIndex(x + run, y, colours) == index)
                    ++run;
                pixels.append(static_cast<char>(run));
                pixels.append(static_cast<char>(bits == 4 ? (index << 4) | index : index));
                x += run;
            }
            // A zero count starts an escape: 0 0 ends a row, and 0 1 ends the whole bitmap after
            // the last one.
            pixels.append('\0');
            pixels.append(row == picture.height - 1 ? '\1' : '\0');
            continue;
        }
        QByteArray line(stride, '\0');
        for (int x = 0; x < picture.width; ++x) {
            const QRgb c = PatternColor(x, y);
            switch (bits) {
            case 1:
            case 4:
            case 8: {
                const int index = PaletteIndex(x, y, colours);
                const int bit = x * bits;
                // The leftmost pixel takes the highest bits: at 4 bits, x = 0 shifts by 4 and x =
                // 1 by 0, both in byte 0.
                line[bit / 8] = static_cast<char>(line[bit / 8] | (index << (8 - bits - bit % 8)));
                break;
            }
            case 16: {
                // The 5-6-5 shifts must agree with the masks above; 5-5-5 is the format's default
                // for 16 bits and needs none.
                const std::uint16_t v = picture.kind == Kind::Rgb555
                    ? static_cast<std::uint16_t>(((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3))
                    : static_cast<std::uint16_t>(((qRed(c) >> 3) << 11) | ((qGreen(c) >> 2) << 5) | (qBlue(c) >> 3));
                line[2 * x] = static_cast<char>(v & 0xFF);
                line[2 * x + 1] = static_cast<char>(v >> 8);
                break;
            }
            case 24:
                line[3 * x] = static_cast<char>(qBlue(c));
                line[3 * x + 1] = static_cast<char>(qGreen(c));
                line[3 * x + 2] = static_cast<char>(qRed(c));
                break;
            case 32:
                line[4 * x] = static_cast<char>(qBlue(c));
                line[4 * x + 1] = static_cast<char>(qGreen(c));
                line[4 * x + 2] = static_cast<char>(qRed(c));
                line[4 * x + 3] = static_cast<char>(0xFF);
                break;
            }
        }
        pixels.append(line);
    }

    QByteArray info;
    Append32(info, 40);
    Append32(info, static_cast<std::uint32_t>(picture.width));
    // A negative height marks rows stored from the top down.
    Append32(info, static_cast<std::uint32_t>(picture.topDown ? -picture.height : picture.height));
    Append16(info, 1);
    Append16(info, static_cast<std::uint16_t>(bits));
    Append32(info, compression);
    Append32(info, static_cast<std::uint32_t>(pixels.size()));
    Append32(info, 2835);
    Append32(info, 2835);
    Append32(info, static_cast<std::uint32_t>(colours));
    Append32(info, 0);
    for (const std::uint32_t mask : masks)
        Append32(info, mask);
    // Entries are blue, green, red and a zero byte, in index order, right before the pixels.
    for (int i = 0; i < colours; ++i) {
        const QRgb c = PaletteColor(i, colours);
        info.append(static_cast<char>(qBlue(c)));
        info.append(static_cast<char>(qGreen(c)));
        info.append(static_cast<char>(qRed(c)));
        info.append('\0');
    }

    QByteArray file("BM");
    Append32(file, static_cast<std::uint32_t>(14 + info.size() + pixels.size()));
    Append32(file, 0);
    // Where the pixels start, at byte 10 of the file; WriteSparse reads it back from there.
    Append32(file, static_cast<std::uint32_t>(14 + info.size()));
    return file + info + pixels;
}

// The caller must pass the bitsPerPixel that belongs to the kind; it is not checked against it.
bool WriteSparse(const QString& path, Kind kind, int side, int bitsPerPixel)
{
    QByteArray header = Encode({ kind, 4, 4, false });
    const quint32 pixelOffset = qFromLittleEndian<quint32>(header.constData() + 10);
    header.truncate(pixelOffset);
    // Computed in 64 bits: a side of 30000 at 24 bits gives rows of 90000 bytes and 2,700,000,000
    // in all, more than an int holds.
    const qint64 stride = (qint64(side) * bitsPerPixel + 31) / 32 * 4;
    const qint64 size = pixelOffset + stride * side;
    PutU32(header, 2, static_cast<std::uint32_t>(size));
    PutU32(header, 18, static_cast<std::uint32_t>(side));
    PutU32(header, 22, static_cast<std::uint32_t>(side));
    // The byte count copied from the 4 x 4 picture no longer fits; zero leaves it unstated.
    PutU32(header, 34, 0);
    const QString written = path + ".new";
    QFile file(written);
    // Growing the file makes the pixels read as zeros, and file systems with sparse files store no
    // blocks for them.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(header) != header.size() || !file.resize(size))
        return false;
    file.close();
    // Renaming last means that path never shows a half-made file; on POSIX systems it replaces an
    // existing one.
    return ::rename(qPrintable(written), qPrintable(path)) == 0;
}

} // namespace bmp
