// PNGs as encoders write them, generated across sizes, colour kinds, bit depths, filters, zlib's
// levels and strategies and the ways the image data is cut into chunks: the picture reader's rows
// are libpng's rows for each (Qt's reader decodes with libpng), and the view draws them as it draws
// libpng's decoding, at every scale and with the picture partly outside the view.

#include "EncodedPictures.h"
#include "GraphicsSession.h"
#include "Pictures.h"
#include "TestMain.h"
#include "ViewScene.h"

#include "Unit1.h"
#include "gdiplus/reader/DecodeBudget.h"
#include "gdiplus/reader/PictureFile.h"
#include "gdiplus/reader/ReaderServe.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QScopeGuard>

#include <QTemporaryDir>
#include <QThread>

#include <zlib.h>

// Each test builds PNG bytes from a PngPicture description and the pixels of PhotoLike, or has
// ImageMagick write a file, and decodes the same bytes by two routes. The decoding tests hand the
// file to DecodingDifference, which returns an empty string or the first disagreement as text for
// the failure message. The drawing test compares two renderings of one view instead, and the
// budget test sends requests straight to a reader server. The tests that use the shared picture
// path write it anew for every row, and cleanup removes it between rows. The metatype declaration
// lets PngPicture be a column of Qt's test data.
Q_DECLARE_METATYPE(encoded::PngPicture)

namespace {

using encoded::PngFilter;
using encoded::PngKind;
using encoded::PngPicture;

// The names become part of the data rows' tags, so they must stay distinct. An entry added here is
// run by both everySizeUpTo40 and decodesAsLibpngDoes, interlaced and not.
const struct {
    const char* name;
    PngKind kind;
} kKinds[] = {
    { "8-bit RGB", PngKind::Rgb8 }, { "8-bit RGB with a transparent colour", PngKind::RgbKey8 },
    { "8-bit RGBA", PngKind::Rgba8 }, { "1-bit grey", PngKind::Gray1 }, { "2-bit grey", PngKind::Gray2 },
    { "4-bit grey", PngKind::Gray4 }, { "8-bit grey", PngKind::Gray8 }, { "16-bit grey", PngKind::Gray16 },
    { "8-bit grey and alpha", PngKind::GrayAlpha8 }, { "16-bit grey and alpha", PngKind::GrayAlpha16 },
    { "4-bit palette", PngKind::Palette4 }, { "8-bit palette", PngKind::Palette8 },
    { "palette with alpha", PngKind::PaletteAlpha8 }, { "16-bit RGB", PngKind::Rgb16 }, { "16-bit RGBA", PngKind::Rgba16 },
    { "8-bit palette shorter than its indices", PngKind::ShortPalette8 },
    { "4-bit palette shorter than its indices", PngKind::ShortPalette4 },
};

// Like a photograph: smooth shading under noise, so that the image data is about as large as the
// pixels and every filter has work to do.
unsigned PhotoLike(int x, int y)
{
    // Depends on x and y alone, so a pixel is the same in every run and a reported difference can
    // be reproduced. The products are unsigned and wrap by definition, where signed ones would
    // overflow.
    const unsigned hash = (static_cast<unsigned>(x) * 2654435761u) ^ (static_cast<unsigned>(y) * 40503u) ^ 0x9e3779b9u;
    const unsigned noise = (hash >> 13) & 0x3f;
    // The ramp covers a side of 300 once, and the mask wraps whatever passes 255: at x = 299 the
    // shade is 254, and with noise of 63 the sum 317 becomes 61. Larger pictures repeat the ramp.
    const unsigned r = (static_cast<unsigned>(x * 255 / 300) + noise) & 0xff;
    const unsigned g = (static_cast<unsigned>(y * 255 / 300) + (noise >> 1)) & 0xff;
    const unsigned b = (static_cast<unsigned>((x + y) * 3) ^ noise) & 0xff;
    const unsigned a = (static_cast<unsigned>(x * 7 + y * 5) + noise) & 0xff;
    // Packed as 0xAARRGGBB; shifts bind tighter than the bitwise or, so no parentheses are needed.
    return a << 24 | r << 16 | g << 8 | b;
}

// Where the picture reader's rows differ from libpng's for the same file; empty where they agree.
QString DecodingDifference(const QString& path, const QSize& size)
{
    gdiplus::Picture picture;
    const Status status = gdiplus::ReadPictureFile(QFile::encodeName(path).toStdString(), picture);
    // The reference is checked before the reader's own status, so a file that libpng cannot decode
    // is reported as that and not as a refusal by the reader.
    const QImage read = QImageReader(path).read();
    if (read.isNull())
        return "libpng does not decode the file";
    if (status != Ok)
        return QString("refused with status %1 (a refusal of kind %2)").arg(status).arg(static_cast<int>(picture.refusal.kind));
    // A picture comes either with rows to be read on demand or decoded whole. This pointer is used
    // only when there are no rows.
    const gdiplus::RowMemory* memory = picture.whole.get();
    if (picture.rows) {
        // Rows on demand hold nothing to compare until they are read, so the full height and the
        // full width are asked for before Rows() is looked at.
        if (!picture.rows->Read({ { 0, size.height() } }, { { 0, size.width() } }))
            return "its rows could not be read";
    }
    const QImage& decoded = picture.rows ? picture.rows->Rows() : memory->Image();
    // Checked before the pixel loops, which index both images by the expected size.
    if (decoded.size() != size)
        return QString("decoded as %1 x %2").arg(decoded.width()).arg(decoded.height());
    // Must come before the conversion below: converting libpng's image to an opaque format would
    // drop its alpha, and the lost transparency would go unnoticed.
    if (read.hasAlphaChannel() && !decoded.hasAlphaChannel())
        return "decoded opaque where libpng has transparency";
    // Both images go into one format, so that rounding which belongs to the format, such as that
    // of premultiplied colour, falls on both sides alike. pixel() then gives 8 bits a channel, so
    // for 16-bit kinds the comparison is of 8-bit values.
    const QImage libpng = read.convertToFormat(decoded.format());
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (decoded.pixel(x, y) != libpng.pixel(x, y))
                return QString("pixel (%1, %2) is #%3, libpng gives #%4").arg(x).arg(y)
                    .arg(decoded.pixel(x, y), 8, 16, QChar('0')).arg(libpng.pixel(x, y), 8, 16, QChar('0'));
    return {};
}

// Fills a single column, so the calling _data function must have added the PngPicture column first
// and no other. The drawing test has three columns and adds its rows itself.
void AddRow(const QString& name, PngPicture picture) { QTest::newRow(qPrintable(name)) << picture; }

} // namespace

// Qt Test runs each _data function before the slot of the same name, and then that slot once for
// each row. The class is defined in a .cpp file, so the moc output has to be included at the end.
class PngCorpusTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void everySizeUpTo40_data();
    void everySizeUpTo40();
    void decodesAsLibpngDoes_data();
    void decodesAsLibpngDoes();
    void decodesWhatImageMagickWrites_data();
    void decodesWhatImageMagickWrites();
    void drawsAsLibpngsDecodingIsDrawn_data();
    void drawsAsLibpngsDecodingIsDrawn();
    void aPictureSlowerThanItsSizeAllowsIsRefusedWithItsReason_data();
    void aPictureSlowerThanItsSizeAllowsIsRefusedWithItsReason();

private:
    // A member, so one session lasts as long as the test object and serves all its rows.
    GraphicsSession m_session;
};

// Qt Test calls this after each row, failed ones included, so no row finds the picture of the one
// before.
void PngCorpusTest::cleanup() { pictures::Remove(pictures::PicturePath()); }

void PngCorpusTest::everySizeUpTo40_data()
{
    QTest::addColumn<encoded::PngPicture>("picture");
    for (const auto& kind : kKinds)
        for (const bool interlaced : { false, true })
            AddRow(QString("%1%2").arg(kind.name, interlaced ? ", interlaced" : ""),
                { kind.kind, 1, 1, interlaced, PngFilter::Adaptive, 6 });
}

// Every width and height from 1 to 40: where rows hold less than a byte, or fewer pixels than a
// filter looks back, and where the passes of an interlaced picture are empty.
void PngCorpusTest::everySizeUpTo40()
{
    QFETCH(encoded::PngPicture, picture);
    // All written first: the reader takes a file changed within the clock's last tick for one
    // still being written, and waits for it to settle.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const auto path = [&](int width, int height) { return folder.filePath(QString("%1x%2.png").arg(width).arg(height)); };
    // A 1-bit row 5 pixels wide fills 5 bits of its byte and leaves 3 unused. Interlaced, the
    // second pass starts at column 4, so it is empty for widths up to 4, and at 1 x 1 only the
    // first pass holds a pixel.
    for (int width = 1; width <= 40; ++width)
        for (int height = 1; height <= 40; ++height) {
            picture.width = width;
            picture.height = height;
            QVERIFY(encoded::WritePng(path(width, height), picture, PhotoLike));
        }
    // One pause after the last file covers all 1600; alternating writing and reading would cost a
    // wait for each file.
    QThread::msleep(50);
    for (int width = 1; width <= 40; ++width)
        for (int height = 1; height <= 40; ++height) {
            const QString difference = DecodingDifference(path(width, height), { width, height });
            // Stops at the first size that differs. Since one row covers every size, the message
            // has to name it.
            QVERIFY2(difference.isEmpty(), qPrintable(QString("%1 x %2: %3").arg(width).arg(height).arg(difference)));
        }
}

void PngCorpusTest::decodesAsLibpngDoes_data()
{
    QTest::addColumn<encoded::PngPicture>("picture");
    // As photo editors write it: libpng's choice of filter row by row, zlib's default level,
    // 32 KB chunks.
    const PngPicture photo { PngKind::Rgb8, 300, 300, false, PngFilter::Adaptive, 6, Z_DEFAULT_STRATEGY, 32768, 32768 };

    // Sizes on each side of where the image data crosses the reader's buffers, and a sweep.
    QList<int> sides;
    for (int side = 280; side <= 310; ++side)
        sides << side;
    sides << 1 << 2 << 64 << 127 << 128 << 181 << 255 << 256 << 257 << 362 << 363 << 417 << 418 << 419 << 511 << 512 << 513
          << 600 << 724 << 1000 << 1023 << 1024 << 1025 << 1448 << 2000;
    // A row of the image data is a filter byte and the pixels. At side 300 that is 901 bytes for
    // RGB and 270,300 in all, but 1201 and 360,300 for RGBA, so one side gives two different
    // amounts of data.
    for (const int side : sides) {
        for (const PngKind kind : { PngKind::Rgb8, PngKind::Rgba8 }) {
            PngPicture picture = photo;
            picture.kind = kind;
            picture.width = picture.height = side;
            AddRow(QString("%1 %2 x %2").arg(kind == PngKind::Rgb8 ? "RGB" : "RGBA").arg(side), picture);
        }
    }
    for (const int side : { 147, 148, 209, 256, 300, 362, 512, 1024 })
        for (const PngKind kind : { PngKind::Gray8, PngKind::GrayAlpha8, PngKind::Palette8, PngKind::Rgb16, PngKind::Gray16 }) {
            PngPicture picture = photo;
            picture.kind = kind;
            picture.width = picture.height = side;
            // The tag carries the kind's number, since this loop goes over bare enumerators and
            // not over kKinds.
            AddRow(QString("kind %1, %2 x %2").arg(static_cast<int>(kind)).arg(side), picture);
        }
    // Few long rows against many short ones: 2000 x 17 has 17 rows of 6001 bytes, 17 x 2000 has
    // 2000 rows of 52.
    for (const QSize size : { QSize(2000, 17), QSize(17, 2000), QSize(1999, 131), QSize(87, 1501) }) {
        PngPicture picture = photo;
        picture.width = size.width();
        picture.height = size.height();
        AddRow(QString("RGB %1 x %2").arg(size.width()).arg(size.height()), picture);
    }

    // Every kind, interlaced or not, with each filter alone and libpng's choice.
    const struct {
        const char* name;
        PngFilter filter;
    } filters[] = {
        { "no filter", PngFilter::None }, { "Sub", PngFilter::Sub }, { "Up", PngFilter::Up },
        { "Average", PngFilter::Average }, { "Paeth", PngFilter::Paeth }, { "libpng's choice", PngFilter::Adaptive },
    };
    // 17 kinds, interlaced or not, by 6 filters: 204 rows.
    for (const auto& kind : kKinds)
        for (const bool interlaced : { false, true })
            for (const auto& filter : filters) {
                PngPicture picture = photo;
                picture.kind = kind.kind;
                picture.interlaced = interlaced;
                picture.filter = filter.filter;
                AddRow(QString("%1%2, %3").arg(kind.name, interlaced ? ", interlaced" : "", filter.name), picture);
            }

    // The image data cut into chunks every way.
    const struct {
        const char* name;
        int first;
        int rest;
        QSize size;
    } cuts[] = {
        { "one chunk", 1 << 30, 1 << 30, { 300, 300 } },
        { "1-byte chunks", 1, 1, { 97, 61 } },
        { "a first chunk of the zlib header alone", 2, 32768, { 300, 300 } },
        { "8 KB chunks", 8192, 8192, { 300, 300 } },
        { "32 KB chunks", 32768, 32768, { 300, 300 } },
        { "chunks of 65535 bytes", 65535, 65535, { 1024, 768 } },
    };
    for (const auto& cut : cuts)
        for (const bool interlaced : { false, true }) {
            PngPicture picture = photo;
            picture.width = cut.size.width();
            picture.height = cut.size.height();
            picture.interlaced = interlaced;
            picture.firstChunk = cut.first;
            picture.chunkBytes = cut.rest;
            AddRow(QString("%1%2").arg(cut.name, interlaced ? ", interlaced" : ""), picture);
        }

    // zlib's levels, and its strategies.
    for (int level = 0; level <= 9; ++level) {
        PngPicture picture = photo;
        picture.level = level;
        AddRow(QString("zlib level %1").arg(level), picture);
    }
    const struct {
        const char* name;
        int strategy;
    } strategies[] = {
        { "filtered", Z_FILTERED }, { "Huffman codes only", Z_HUFFMAN_ONLY }, { "runs", Z_RLE }, { "fixed codes", Z_FIXED },
    };
    for (const auto& strategy : strategies)
        for (const int level : { 1, 9 }) {
            PngPicture picture = photo;
            picture.strategy = strategy.strategy;
            picture.level = level;
            AddRow(QString("zlib strategy: %1, level %2").arg(strategy.name).arg(level), picture);
        }
    // A stored block holds at most 65535 bytes, one less than a chunk here. The 270,300 bytes of a
    // 300 x 300 picture need at least five blocks and five chunks, so blocks run across chunk
    // boundaries.
    PngPicture stored = photo;
    stored.level = 0;
    stored.firstChunk = stored.chunkBytes = 65536;
    AddRow("stored blocks over chunks of 64 KB", stored);
}

void PngCorpusTest::decodesAsLibpngDoes()
{
    QFETCH(encoded::PngPicture, picture);
    const QString path = pictures::PicturePath();
    QVERIFY(encoded::WritePng(path, picture, PhotoLike));
    // The expected size is the one asked of the encoder, not one read back from the file.
    const QString difference = DecodingDifference(path, { picture.width, picture.height });
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void PngCorpusTest::decodesWhatImageMagickWrites_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Photo-like pictures as a user makes them of the program's own: 32 KB chunks, and the filter
    // ImageMagick picks row by row.
    for (const int side : { 280, 296, 297, 298, 299, 300, 301, 512, 1000 })
        QTest::addRow("RGB %d x %d", side, side) << QStringList { "-size", QString("%1x%1").arg(side), "plasma:", "-attenuate", "0.3",
            "+noise", "Gaussian", "png24:" };
    const QStringList photo { "-size", "300x300", "plasma:", "-attenuate", "0.3", "+noise", "Gaussian" };
    // The list is copied first, because << appends to the list it is applied to and photo is
    // shared by the rows below.
    QTest::newRow("RGBA") << (QStringList(photo) << "-alpha" << "set" << "-channel" << "A" << "-evaluate" << "set" << "60%" << "png32:");
    QTest::newRow("palette") << (QStringList(photo) << "-colors" << "200" << "png8:");
    QTest::newRow("grey") << (QStringList(photo) << "-colorspace" << "Gray" << "png:");
    QTest::newRow("16-bit RGB") << (QStringList(photo) << "png48:");
    QTest::newRow("interlaced") << (QStringList(photo) << "-interlace" << "PNG" << "png24:");
    QTest::newRow("best compression") << (QStringList(photo) << "-quality" << "95" << "png24:");
}

// What ImageMagick, which many tools write PNGs with, makes of photo-like pictures: libpng's rows
// for each. Where ImageMagick is not installed, ./test.sh brings it.
void PngCorpusTest::decodesWhatImageMagickWrites()
{
    QFETCH(QStringList, arguments);
    const QString convert = "/usr/bin/convert";
    QProcess version;
    version.start(convert, { "-version" });
    // A program that is missing fails the wait, and another program of the same name fails the
    // text check; either way the row is skipped, not failed.
    if (!version.waitForFinished(60000) || !version.readAllStandardOutput().contains("ImageMagick"))
        QSKIP("no ImageMagick here (the imagemagick package)");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("pic.png");
    // Turns "png24:" into "png24:" followed by the path, so the prefix and not the file's
    // extension settles the format written.
    arguments.last() += path;
    QProcess writing;
    // Brings the error output into readAll(), so the failure message below can show ImageMagick's
    // own words.
    writing.setProcessChannelMode(QProcess::MergedChannels);
    writing.start(convert, arguments);
    QVERIFY(writing.waitForFinished(120000));
    QVERIFY2(writing.exitCode() == 0, writing.readAll().constData());
    const QSize size = QImageReader(path).size();
    QVERIFY(size.isValid());
    QThread::msleep(20);
    // Plasma and noise are random, so the pixels differ from run to run. That does no harm: both
    // decoders read the same file, and no expected values are stored.
    const QString difference = DecodingDifference(path, size);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void PngCorpusTest::drawsAsLibpngsDecodingIsDrawn_data()
{
    QTest::addColumn<encoded::PngPicture>("picture");
    QTest::addColumn<float>("scale");
    QTest::addColumn<QPointF>("offset");
    const PngPicture photo { PngKind::Rgb8, 300, 300, false, PngFilter::Adaptive, 6, Z_DEFAULT_STRATEGY, 32768, 32768 };
    const struct {
        const char* name;
        PngKind kind;
        int side;
    } pictures[] = {
        { "RGB 300", PngKind::Rgb8, 300 }, { "RGB 297", PngKind::Rgb8, 297 }, { "RGBA 257", PngKind::Rgba8, 257 },
        { "RGB 1000", PngKind::Rgb8, 1000 }, { "grey 2000", PngKind::Gray8, 2000 }, { "16-bit RGB 300", PngKind::Rgb16, 300 },
        { "palette 300", PngKind::Palette8, 300 },
    };
    // 7 pictures, 3 scales and 3 offsets make 63 rows. The scales shrink, keep and enlarge, and
    // the negative offset starts the picture left of and above the view's origin.
    for (const auto& entry : pictures)
        for (const float scale : { 0.2f, 1.0f, 3.0f })
            for (const QPointF offset : { QPointF(7, 5), QPointF(-120, -60), QPointF(250, 150) }) {
                PngPicture picture = photo;
                picture.kind = entry.kind;
                picture.width = picture.height = entry.side;
                QTest::addRow("%s, scale %.1f at (%g, %g)", entry.name, scale, offset.x(), offset.y()) << picture << scale << offset;
            }
}

// Drawn from its rows as far down as the view shows it: the same device pixels as libpng's whole
// decoding, written out again by Qt's own writer, drawn at the same place.
void PngCorpusTest::drawsAsLibpngsDecodingIsDrawn()
{
    QFETCH(encoded::PngPicture, picture);
    QFETCH(float, scale);
    QFETCH(QPointF, offset);
    const QString path = pictures::PicturePath();
    // Encoded once in memory, so that the reference decoding and the file the view reads come from
    // the same bytes.
    const QByteArray file = encoded::EncodePng(picture, PhotoLike);
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    const QImage decoded = QImageReader(&buffer, "png").read();
    QVERIFY(!decoded.isNull());
    QByteArray rewritten;
    QBuffer out(&rewritten);
    out.open(QIODevice::WriteOnly);
    // PNG is lossless, so the quality affects only the size of the file and the pixels stay
    // libpng's.
    QVERIFY(decoded.save(&out, "PNG", 100));

    TMyPanel* view = scene::OpenMainWindow();
    QVERIFY(view);
    // Set once for both renderings: the view, its placement and the path stay the same, and only
    // the bytes of the file change between them.
    view->SetXLocation(static_cast<float>(offset.x()));
    view->SetYLocation(static_cast<float>(offset.y()));
    view->SetScale(scale);
    pictures::WriteBytes(path, file);
    const QImage streamed = scene::RenderView(view).convertToFormat(QImage::Format_RGB32);
    // Taken before the file is replaced, so that it belongs to the first rendering.
    const std::string hint = view->Hint();
    pictures::WriteBytes(path, rewritten);
    const QImage whole = scene::RenderView(view).convertToFormat(QImage::Format_RGB32);
    // Closed before the checks, because a failing check returns from the function at once and
    // would leave the window open for the next row.
    scene::CloseMainWindow();

    // Two renderings that both lack the picture would compare equal, so the hint has to name the
    // format as well.
    QVERIFY2(hint.find("PNG") != std::string::npos, hint.c_str());
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x)
            if (streamed.pixel(x, y) != whole.pixel(x, y))
                QFAIL(qPrintable(QString("device pixel (%1, %2) is #%3, drawn from libpng's decoding #%4").arg(x).arg(y)
                    .arg(streamed.pixel(x, y), 8, 16, QChar('0')).arg(whole.pixel(x, y), 8, 16, QChar('0'))));
}

void PngCorpusTest::aPictureSlowerThanItsSizeAllowsIsRefusedWithItsReason_data()
{
    QTest::addColumn<encoded::PngPicture>("picture");
    // Every row is 300 x 300, which the request in the test relies on; a row of another size would
    // need the request changed too.
    AddRow("on the fast inflater", { PngKind::Rgb8, 300, 300, false, PngFilter::Adaptive, 6 });
    AddRow("interlaced, on the fast inflater", { PngKind::Rgb8, 300, 300, true, PngFilter::Adaptive, 6 });
    AddRow("on libpng", { PngKind::Gray1, 300, 300, false, PngFilter::Adaptive, 6 });
    AddRow("interlaced, on libpng", { PngKind::Gray1, 300, 300, true, PngFilter::Adaptive, 6 });
}

// A drawing's decoding has a processor budget for its picture's size: past it, the reader answers
// with the outline's reason, not a picture; within it, the same file is drawn.
void PngCorpusTest::aPictureSlowerThanItsSizeAllowsIsRefusedWithItsReason()
{
    QFETCH(encoded::PngPicture, picture);
    const QString path = pictures::PicturePath();
    QVERIFY(encoded::WritePng(path, picture, PhotoLike));
    QThread::msleep(20);
    // Called directly in this process, so the budget set below applies to the decoding it does.
    gdiplus::reader::Server server;
    auto request = std::make_unique<gdiplus::reader::Request>();
    request->ask = gdiplus::reader::Ask::Describe;
    request->drawing = 1;
    request->place = { QRectF(5, 5, 300, 300), QRectF(0, 0, 344, 251) };
    request->width = request->height = 300;
    const QByteArray name = QFile::encodeName(path);
    // The extra byte copies the terminating zero that QByteArray keeps after its data.
    std::memcpy(request->path, name.constData(), static_cast<std::size_t>(name.size()) + 1);
    // Set up before the budget is cut, because a failing QCOMPARE returns early and would leave
    // later decodings in this process with no budget.
    const auto restore = qScopeGuard([] { gdiplus::DecodeBudget::SetForTests(300e6, 30); });
    // With nothing allowed, any decoding runs over at once, so the refusal does not depend on how
    // fast the machine is.
    gdiplus::DecodeBudget::SetForTests(0, 0);
    int handOver = -1;
    const gdiplus::reader::Answer refused = server.Handle(*request, handOver);
    // The request itself is answered, so status is Ok; the refusal shows in drawn and in the kind
    // of refusal.
    QCOMPARE(refused.status, Ok);
    QCOMPARE(refused.drawn, UnknownImageFormat);
    QCOMPARE(refused.refusal.kind, RefusalKind::TooLong);
    gdiplus::DecodeBudget::SetForTests(300e6, 30);
    // The same server gets the same request again, so a refusal that outlasted the small budget
    // would fail here.
    const gdiplus::reader::Answer drawn = server.Handle(*request, handOver);
    QCOMPARE(drawn.drawn, Ok);
}

WORLDPAGE_TEST_MAIN(PngCorpusTest)
#include "tst_png_corpus.moc"
