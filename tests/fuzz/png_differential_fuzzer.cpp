// Differential fuzzing of the PNG rows: for whatever bytes libpng decodes (through Qt's reader, as
// the program's rule is to draw a PNG where libpng draws it and as libpng draws it), the picture
// reader must decode them too, to the same pixels. Run by scripts/fuzz.sh; a difference aborts.

#include "gdiplus/reader/PictureFile.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// Pictures larger than this are left out: decoding them twice would cost the fuzzer its time.
constexpr long long kMostPixels = 1 << 22;

int descriptor = -1;
std::string path;

[[noreturn]] void Differs(const char* what, int x = -1, int y = -1)
{
    std::fprintf(stderr, "the picture reader differs from libpng: %s (%d, %d)\n", what, x, y);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    descriptor = memfd_create("503.bmp", MFD_CLOEXEC);
    path = "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(descriptor);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static constexpr unsigned char kSignature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    if (size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0)
        return 0;
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    const QSize described = reader.size();
    if (!described.isValid() || static_cast<long long>(described.width()) * described.height() > kMostPixels)
        return 0;
    const QImage libpng = reader.read();
    if (libpng.isNull())
        return 0;

    if (ftruncate(descriptor, 0) != 0 || pwrite(descriptor, data, size, 0) != static_cast<ssize_t>(size))
        return 0;
    gdiplus::Picture picture;
    const Status status = gdiplus::ReadPictureFile(path, picture);
    if (status == OutOfMemory)
        return 0;
    if (status != Ok || !(picture.rows || picture.whole))
        Differs("refused what libpng decodes");
    if (picture.rows && !picture.rows->Read({ { 0, libpng.height() } }, { { 0, libpng.width() } }))
        Differs("its rows could not be read");
    const QImage& decoded = picture.rows ? picture.rows->Rows() : picture.whole->Image();
    if (decoded.size() != libpng.size())
        Differs("another size");
    const QImage expected = libpng.convertToFormat(decoded.format());
    for (int y = 0; y < decoded.height(); ++y)
        for (int x = 0; x < decoded.width(); ++x)
            if (decoded.pixel(x, y) != expected.pixel(x, y))
                Differs("another pixel", x, y);
    return 0;
}
