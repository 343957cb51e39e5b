// Writes the sample picture: a 24-bit BMP of 300 x 300 pixels that makes position, scale and
// orientation plain to see. Drawn into 100 x 100 world units, every 3 pixels are one unit.
//
// - four quadrants in four colours (none of them white, so the view's background never hides it);
// - a grid line one world unit wide every 10 world units;
// - the origin corner marked by a red square, with a red bar along the x axis and a blue bar down
//   the y axis.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

constexpr int kSize = 300;
constexpr int kPixelsPerUnit = 3;
constexpr int kGridStep = 10 * kPixelsPerUnit;

struct Rgb {
    std::uint8_t r, g, b;
};

Rgb PixelAt(int x, int y)
{
    constexpr Rgb kRed { 200, 30, 30 };
    constexpr Rgb kBlue { 30, 60, 200 };
    constexpr Rgb kGrid { 60, 60, 60 };
    const bool right = x >= kSize / 2;
    const bool bottom = y >= kSize / 2;
    const Rgb quadrant = !bottom ? (!right ? Rgb { 140, 190, 230 } : Rgb { 150, 210, 140 })
                                 : (!right ? Rgb { 240, 190, 120 } : Rgb { 200, 160, 220 });

    if (x < kGridStep && y < kGridStep)
        return kRed;
    if (y < 6)
        return kRed;
    if (x < 6)
        return kBlue;
    if (x % kGridStep < kPixelsPerUnit || y % kGridStep < kPixelsPerUnit || x >= kSize - kPixelsPerUnit
        || y >= kSize - kPixelsPerUnit)
        return kGrid;
    return quadrant;
}

void PutLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.bmp\n", argc > 0 ? argv[0] : "make_sample_picture");
        return 2;
    }

    const std::uint32_t rowBytes = (kSize * 3 + 3) / 4 * 4;
    const std::uint32_t pixelBytes = rowBytes * kSize;
    const std::uint32_t headerBytes = 14 + 40;

    std::vector<std::uint8_t> file;
    file.reserve(headerBytes + pixelBytes);
    // File header.
    file.push_back('B');
    file.push_back('M');
    PutLittleEndian(file, headerBytes + pixelBytes, 4);
    PutLittleEndian(file, 0, 4);
    PutLittleEndian(file, headerBytes, 4);
    // Information header: bottom-up rows, 24 bits a pixel, no compression, 96 dots per inch.
    PutLittleEndian(file, 40, 4);
    PutLittleEndian(file, kSize, 4);
    PutLittleEndian(file, kSize, 4);
    PutLittleEndian(file, 1, 2);
    PutLittleEndian(file, 24, 2);
    PutLittleEndian(file, 0, 4);
    PutLittleEndian(file, pixelBytes, 4);
    PutLittleEndian(file, 3780, 4);
    PutLittleEndian(file, 3780, 4);
    PutLittleEndian(file, 0, 4);
    PutLittleEndian(file, 0, 4);

    for (int y = kSize - 1; y >= 0; --y) {
        for (int x = 0; x < kSize; ++x) {
            const Rgb pixel = PixelAt(x, y);
            file.push_back(pixel.b);
            file.push_back(pixel.g);
            file.push_back(pixel.r);
        }
        for (std::uint32_t pad = kSize * 3; pad < rowBytes; ++pad)
            file.push_back(0);
    }

    std::ofstream output(argv[1], std::ios::binary | std::ios::trunc);
    output.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    if (!output) {
        std::fprintf(stderr, "make_sample_picture: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
