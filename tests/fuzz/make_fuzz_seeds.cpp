// Writes the fuzzer's seed pictures: small valid files of every kind the view can show.
//
// usage: make_fuzz_seeds OUTPUT_DIRECTORY

#include "BmpWriter.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIRECTORY\n", argv[0]);
        return 2;
    }
    // Must come before the application object, which picks its platform while it is constructed;
    // offscreen lets this run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QDir output(QString::fromLocal8Bit(argv[1]));
    output.mkpath(".");

    const struct {
        const char* name;
        bmp::Kind kind;
    } kinds[] = {
        { "palette1", bmp::Kind::Palette1 }, { "palette4", bmp::Kind::Palette4 }, { "palette8", bmp::Kind::Palette8 },
        { "rle4", bmp::Kind::Rle4 }, { "rle8", bmp::Kind::Rle8 }, { "rgb555", bmp::Kind::Rgb555 },
        { "fields565", bmp::Kind::Bitfields565 }, { "rgb24", bmp::Kind::Rgb24 }, { "rgb32", bmp::Kind::Rgb32 },
        { "fields32", bmp::Kind::Bitfields32 },
    };
    // Ten kinds in both row orders give twenty files, such as rle8.bmp and rle8-topdown.bmp. A
    // width of 13 leaves most kinds with padded rows: 39 bytes become 40 at 24 bits.
    for (const auto& kind : kinds)
        for (const bool topDown : { false, true }) {
            QFile file(output.filePath(QString("%1%2.bmp").arg(kind.name, topDown ? "-topdown" : "")));
            if (file.open(QIODevice::WriteOnly))
                file.write(bmp::Encode({ kind.kind, 13, 7, topDown }));
        }

    QImage picture(13, 7, QImage::Format_ARGB32);
    // The factors keep each channel within a byte at this size: the largest values are 228, 216,
    // 216 and, for alpha, 236. A larger picture needs smaller factors.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba(x * 19, y * 36, (x + y) * 12, 128 + x * 9));
    // These go through Qt's own writers instead of bmp::Encode.
    for (const char* format : { "png", "jpg", "gif", "ico", "bmp" })
        picture.save(output.filePath(QString("picture.%1").arg(format)), format);
    return 0;
}
