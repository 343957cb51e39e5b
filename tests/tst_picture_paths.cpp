// The ways a picture reaches the view: an uncompressed 24-bit BMP is read by the rows and columns
// it is drawn from, a PNG decoded by rows, a JPEG at the size it is drawn, anything else decoded
// whole by Qt's reader. For BMPs and PNGs of every kind, the view shows the same pixels as it does
// for Qt's reader decoding the same picture whole.

#include "BmpWriter.h"
#include "EncodedPictures.h"
#include "GraphicsSession.h"
#include "Pictures.h"
#include "TestMain.h"
#include "ViewScene.h"

#include "Unit1.h"
#include "gdiplus/Diagnostics.h"
#include "gdiplus/reader/PictureFile.h"
#include "vcl/Application.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QWidget>

Q_DECLARE_METATYPE(bmp::Kind)
Q_DECLARE_METATYPE(encoded::PngKind)
Q_DECLARE_METATYPE(encoded::PngFilter)

namespace {

// Where the view differs from the scene expected: the picture's own colour within tolerance on each
// channel (what JPEG's colour conversion rounds away), every other pixel exactly; empty where none.
QString DifferenceWithin(const QImage& rendered, const scene::Expectation& scene, int tolerance)
{
    const QImage expected = scene::ExpectedImage(rendered, scene);
    for (int y = 0; y < rendered.height(); ++y)
        for (int x = 0; x < rendered.width(); ++x) {
            const QRgb want = expected.pixel(x, y);
            const QRgb got = rendered.pixel(x, y);
            const bool close = std::abs(qRed(got) - qRed(want)) <= tolerance && std::abs(qGreen(got) - qGreen(want)) <= tolerance
                && std::abs(qBlue(got) - qBlue(want)) <= tolerance;
            if (want == scene.pictureColor ? !close : got != want)
                return QString("pixel (%1, %2) is #%3, expected #%4").arg(x).arg(y).arg(got, 8, 16).arg(want, 8, 16);
        }
    return {};
}

struct Difference {
    int pixels { 0 };
    int largest { 0 };
};

Difference Compare(const QImage& a, const QImage& b)
{
    Difference difference;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = std::max({ std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)) });
            if (d > 0) {
                ++difference.pixels;
                difference.largest = std::max(difference.largest, d);
            }
        }
    return difference;
}

// The peak signal-to-noise ratio of the view's drawing of the picture, inside its outline,
// against straight Qt's: the whole decoding, stretched smoothly over the same device pixels.
double PsnrAgainstStraightQt(const QImage& rendered, const QByteArray& jpeg, QPointF at, float scale)
{
    const qreal ratio = rendered.devicePixelRatio();
    const QPoint origin = scene::DeviceOrigin(rendered);
    const auto edge = [ratio](double logical) { return static_cast<int>(std::floor(logical * ratio + 0.5)); };
    const QRect square(QPoint(edge(origin.x() + at.x()) - edge(origin.x()), edge(origin.y() + at.y()) - edge(origin.y())),
        QPoint(edge(origin.x() + at.x() + 100 * scale) - edge(origin.x()) - 1, edge(origin.y() + at.y() + 100 * scale) - edge(origin.y()) - 1));
    QImage straight(rendered.size(), QImage::Format_RGB32);
    straight.fill(Qt::white);
    {
        QPainter painter(&straight);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(square), QImage::fromData(jpeg).convertToFormat(QImage::Format_RGB32));
    }
    // Inside the outline, whose left and top lines lie on the picture's first columns and rows.
    const int line = std::max(1, edge(1));
    const QRect inside = square.adjusted(line, line, 0, 0) & QRect(QPoint(0, 0), rendered.size());
    double squaredError = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb got = rendered.pixel(x, y);
            const QRgb want = straight.pixel(x, y);
            squaredError += std::pow(qRed(got) - qRed(want), 2) + std::pow(qGreen(got) - qGreen(want), 2)
                + std::pow(qBlue(got) - qBlue(want), 2);
        }
    const double meanError = squaredError / (3.0 * inside.width() * inside.height());
    return 10 * std::log10(255.0 * 255.0 / std::max(meanError, 1e-9));
}

} // namespace

class PicturePathsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void bothPathsShowTheSamePixels_data();
    void bothPathsShowTheSamePixels();
    void aPictureOverTheViewsEdgesIsDrawnToTheirLastDevicePixels_data();
    void aPictureOverTheViewsEdgesIsDrawnToTheirLastDevicePixels();
    void aBigBmpPaintReadsOnlyTheRowsItSamples_data();
    void aBigBmpPaintReadsOnlyTheRowsItSamples();
    void aStreamedPngShowsThePixelsOfItsWholeDecoding_data();
    void aStreamedPngShowsThePixelsOfItsWholeDecoding();
    void aPngDecodesToQtsOwnPixels_data();
    void aPngDecodesToQtsOwnPixels();
    void aJpegIsDecodedAtTheSizeItIsDrawn_data();
    void aJpegIsDecodedAtTheSizeItIsDrawn();
    void aJpegIsDecodedDownToTheLastRowInView();
    void aJpegIsDecodedAtTheSmallestScaleThatCoversItsDrawing_data();
    void aJpegIsDecodedAtTheSmallestScaleThatCoversItsDrawing();
    void aJpegIsDrawnAtItsTrueSize_data();
    void aJpegIsDrawnAtItsTrueSize();
    void aJpegOfEveryKindIsDrawnAsStraightQtDrawsIt_data();
    void aJpegOfEveryKindIsDrawnAsStraightQtDrawsIt();
    void aDrawingShowsNothingOfTheOneBefore_data();
    void aDrawingShowsNothingOfTheOneBefore();
    void aPaintAsksTheReaderOnce_data();
    void aPaintAsksTheReaderOnce();

private:
    QImage RenderWith(const QByteArray& file);

    GraphicsSession m_session;
    TMyPanel* m_view { nullptr };
};

void PicturePathsTest::init()
{
    m_view = scene::OpenMainWindow();
    QVERIFY(m_view);
}

void PicturePathsTest::cleanup()
{
    scene::CloseMainWindow();
    pictures::Remove(pictures::PicturePath());
}

QImage PicturePathsTest::RenderWith(const QByteArray& file)
{
    pictures::WriteBytes(pictures::PicturePath(), file);
    return scene::RenderView(m_view).convertToFormat(QImage::Format_RGB32);
}

void PicturePathsTest::bothPathsShowTheSamePixels_data()
{
    QTest::addColumn<bmp::Kind>("kind");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("topDown");
    QTest::addColumn<float>("scale");

    const struct {
        const char* name;
        bmp::Kind kind;
    } kinds[] = {
        { "1-bit palette", bmp::Kind::Palette1 }, { "4-bit palette", bmp::Kind::Palette4 },
        { "8-bit palette", bmp::Kind::Palette8 }, { "4-bit runs", bmp::Kind::Rle4 }, { "8-bit runs", bmp::Kind::Rle8 },
        { "16-bit 555", bmp::Kind::Rgb555 }, { "16-bit fields 565", bmp::Kind::Bitfields565 },
        { "24-bit", bmp::Kind::Rgb24 }, { "32-bit", bmp::Kind::Rgb32 }, { "32-bit fields", bmp::Kind::Bitfields32 },
    };
    for (const auto& kind : kinds)
        for (const float scale : { 0.2f, 1.0f, 3.0f }) {
            QTest::addRow("%s, bottom-up, scale %.1f", kind.name, scale) << kind.kind << QSize(48, 40) << false << scale;
            QTest::addRow("%s, top-down, scale %.1f", kind.name, scale) << kind.kind << QSize(48, 40) << true << scale;
        }
    // Large enough to be sampled in place rather than copied upright first.
    for (const float scale : { 0.2f, 1.0f, 3.0f }) {
        QTest::addRow("24-bit 700x600, bottom-up, scale %.1f", scale) << bmp::Kind::Rgb24 << QSize(700, 600) << false << scale;
        QTest::addRow("24-bit 700x600, top-down, scale %.1f", scale) << bmp::Kind::Rgb24 << QSize(700, 600) << true << scale;
    }
}

void PicturePathsTest::bothPathsShowTheSamePixels()
{
    QFETCH(bmp::Kind, kind);
    QFETCH(QSize, size);
    QFETCH(bool, topDown);
    QFETCH(float, scale);
    const QByteArray file = bmp::Encode({ kind, size.width(), size.height(), topDown });

    // Qt's reader, on the same bytes.
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    const QImage decoded = reader.read();
    m_view->SetXLocation(7.0f);
    m_view->SetYLocation(5.0f);
    m_view->SetScale(scale);
    const QImage direct = RenderWith(file);
    if (decoded.isNull()) {
        // Neither way draws what Qt cannot read: the outline alone.
        scene::Expectation expected = scene::ForView(7.0f, 5.0f, scale, 0);
        expected.picture = false;
        const QString difference = scene::Compare(direct, expected);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QSKIP("Qt's reader does not take this kind; the view shows the outline alone");
    }
    QByteArray png;
    QBuffer pngBuffer(&png);
    pngBuffer.open(QIODevice::WriteOnly);
    QVERIFY(decoded.save(&pngBuffer, "PNG"));
    const QImage viaReader = RenderWith(png);

    // The picture is drawn: its middle is not the background.
    const int middle = qRound(7 + 50 * scale);
    QVERIFY(direct.pixel(middle, qRound(5 + 50 * scale)) != qRgb(255, 255, 255));
    const Difference difference = Compare(direct, viaReader);
    QVERIFY2(difference.pixels == 0,
        qPrintable(QString("%1 pixels differ, by up to %2").arg(difference.pixels).arg(difference.largest)));
}

void PicturePathsTest::aPictureOverTheViewsEdgesIsDrawnToTheirLastDevicePixels_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("BMP, rows sampled where they lie") << QByteArray("BMP");
    QTest::newRow("PNG, decoded down to the rows sampled") << QByteArray("PNG");
}

// Enlarged past the view's right and bottom edges, which at a fractional density fall within a
// device pixel: the partly covered last row and column show the picture too, as every other.
void PicturePathsTest::aPictureOverTheViewsEdgesIsDrawnToTheirLastDevicePixels()
{
    QFETCH(QByteArray, format);
    QImage solid(700, 600, QImage::Format_RGB888);
    solid.fill(pictures::FixtureColor());
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(solid.save(&buffer, format.constData()));
    m_view->SetXLocation(120.0f);
    m_view->SetYLocation(100.0f);
    m_view->SetScale(3.0f);
    const QString difference = scene::Compare(RenderWith(file), scene::ForView(120.0f, 100.0f, 3.0f, pictures::FixtureColor().rgb()));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void PicturePathsTest::aBigBmpPaintReadsOnlyTheRowsItSamples_data()
{
    QTest::addColumn<float>("scale");
    QTest::addColumn<float>("y");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("lastPaddingCut");

    QTest::newRow("start-up size") << 1.0f << 0.0f << 2400 << false;
    QTest::newRow("reduced a lot") << 0.2f << 0.0f << 2400 << false;
    QTest::newRow("enlarged, mostly below the view") << 3.0f << 150.0f << 2400 << false;
    // Rows of 7,203 bytes and one of padding, the last row's missing: every pixel is there.
    QTest::newRow("without its last row's padding") << 1.0f << 0.0f << 2401 << true;
}

void PicturePathsTest::aBigBmpPaintReadsOnlyTheRowsItSamples()
{
    QFETCH(float, scale);
    QFETCH(float, y);
    QFETCH(int, width);
    QFETCH(bool, lastPaddingCut);
    constexpr int kRows = 1800;
    const QByteArray file = bmp::Encode({ bmp::Kind::Rgb24, width, kRows, false });
    pictures::WriteBytes(pictures::PicturePath(), lastPaddingCut ? file.chopped(1) : file);
    m_view->SetScale(scale);
    m_view->SetYLocation(y);

    const long long before = gdiplus::BmpRowsRead();
    const QImage rendered = scene::RenderView(m_view);
    const long long read = gdiplus::BmpRowsRead() - before;

    // Bilinear smoothing blends two rows for each device row it fills, now and then a third.
    const qreal ratio = rendered.devicePixelRatio();
    const double deviceRowsShown = std::min<double>(100 * scale, m_view->Handle()->height() - y) * ratio;
    QVERIFY2(read > 0, "the picture was not read from its file at all");
    QVERIFY2(read <= 3 * deviceRowsShown + 2,
        qPrintable(QString("%1 of %2 rows read for %3 device rows shown").arg(read).arg(kRows).arg(deviceRowsShown)));
}

void PicturePathsTest::aStreamedPngShowsThePixelsOfItsWholeDecoding_data()
{
    QTest::addColumn<encoded::PngKind>("kind");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<float>("scale");

    using encoded::PngKind;
    const struct {
        const char* name;
        PngKind kind;
    } kinds[] = {
        { "8-bit RGB", PngKind::Rgb8 }, { "8-bit RGBA", PngKind::Rgba8 }, { "8-bit grey", PngKind::Gray8 },
        { "8-bit grey and alpha", PngKind::GrayAlpha8 }, { "palette", PngKind::Palette8 },
        { "palette with alpha", PngKind::PaletteAlpha8 }, { "1-bit grey", PngKind::Gray1 },
        { "16-bit RGB", PngKind::Rgb16 }, { "16-bit RGBA", PngKind::Rgba16 },
    };
    // Picture pixels per device pixel: 1, 1.5, and far more, where only sampled rows are decoded.
    const struct {
        const char* name;
        QSize size;
        float scale;
    } ratios[] = { { "ratio 1", { 100, 100 }, 1.0f }, { "ratio 1.5", { 300, 300 }, 2.0f }, { "ratio 7", { 700, 600 }, 1.0f } };
    for (const auto& kind : kinds)
        for (const auto& ratio : ratios)
            QTest::addRow("%s, %s", kind.name, ratio.name) << kind.kind << ratio.size << ratio.scale;
}

// Decoded row by row as far as it is drawn, or every pass over the picture when interlaced: the
// same pixels on the view, exactly.
void PicturePathsTest::aStreamedPngShowsThePixelsOfItsWholeDecoding()
{
    QFETCH(encoded::PngKind, kind);
    QFETCH(QSize, size);
    QFETCH(float, scale);
    const encoded::PixelAt pixel = [](int x, int y) {
        const unsigned hash = (static_cast<unsigned>(x) * 2654435761u) ^ (static_cast<unsigned>(y) * 40503u);
        return (hash >> 8) | (static_cast<unsigned>(x * 3 + y) << 24);
    };
    m_view->SetXLocation(7.0f);
    m_view->SetYLocation(5.0f);
    m_view->SetScale(scale);
    const QString path = pictures::PicturePath();
    QVERIFY(encoded::WritePng(path, { kind, size.width(), size.height(), false }, pixel));
    const QImage streamed = scene::RenderView(m_view).convertToFormat(QImage::Format_RGB32);
    QVERIFY(encoded::WritePng(path, { kind, size.width(), size.height(), true }, pixel));
    const QImage whole = scene::RenderView(m_view).convertToFormat(QImage::Format_RGB32);

    // Both drawn: the interlaced one has a picture line of its own in the readout too.
    QVERIFY2(QString::fromStdString(m_view->Hint()).contains("PNG"), m_view->Hint().c_str());
    int coloured = 0;
    for (int y = 10; y < 100; ++y)
        for (int x = 10; x < 100; ++x)
            coloured += whole.pixel(x, y) != qRgb(255, 255, 255);
    QVERIFY2(coloured > 1000, "the picture is not drawn");
    const Difference difference = Compare(streamed, whole);
    QVERIFY2(difference.pixels == 0,
        qPrintable(QString("%1 pixels differ, by up to %2").arg(difference.pixels).arg(difference.largest)));
}

void PicturePathsTest::aPngDecodesToQtsOwnPixels_data()
{
    QTest::addColumn<encoded::PngKind>("kind");
    QTest::addColumn<bool>("interlaced");
    QTest::addColumn<encoded::PngFilter>("filter");
    using encoded::PngFilter;
    using encoded::PngKind;
    const struct {
        const char* name;
        PngKind kind;
    } kinds[] = {
        { "8-bit RGB", PngKind::Rgb8 }, { "8-bit RGB with a transparent colour", PngKind::RgbKey8 },
        { "8-bit RGBA", PngKind::Rgba8 }, { "8-bit grey", PngKind::Gray8 },
        { "8-bit grey and alpha", PngKind::GrayAlpha8 }, { "palette", PngKind::Palette8 },
        { "palette with alpha", PngKind::PaletteAlpha8 }, { "1-bit grey", PngKind::Gray1 },
        { "16-bit RGB", PngKind::Rgb16 }, { "16-bit RGBA", PngKind::Rgba16 },
    };
    const struct {
        const char* name;
        PngFilter filter;
    } filters[] = {
        { "no filter", PngFilter::None }, { "Sub", PngFilter::Sub }, { "Up", PngFilter::Up },
        { "Average", PngFilter::Average }, { "Paeth", PngFilter::Paeth }, { "adaptive", PngFilter::Adaptive },
    };
    for (const auto& kind : kinds)
        for (const bool interlaced : { false, true })
            for (const auto& filter : filters)
                QTest::addRow("%s%s, %s", kind.name, interlaced ? ", interlaced" : "", filter.name)
                    << kind.kind << interlaced << filter.filter;
}

// The picture reader's decoding, every row and column of it, against Qt's reader of the same file
// converted to the same format: the same pixels, exactly, and transparent where Qt's are. An odd
// size, so that the last passes of an interlaced one have rows and columns of their own; every
// filter, each forced alone, since the unfiltering of the first pixel and row is where they differ.
void PicturePathsTest::aPngDecodesToQtsOwnPixels()
{
    QFETCH(encoded::PngKind, kind);
    QFETCH(bool, interlaced);
    QFETCH(encoded::PngFilter, filter);
    const encoded::PixelAt pixel = [](int x, int y) {
        const unsigned hash = (static_cast<unsigned>(x) * 2654435761u) ^ (static_cast<unsigned>(y) * 40503u);
        return (hash >> 8) | (static_cast<unsigned>(x * 5 + y * 3) << 24);
    };
    const QString path = pictures::PicturePath();
    const QSize size(37, 29);
    QVERIFY(encoded::WritePng(path, { kind, size.width(), size.height(), interlaced, filter }, pixel));
    gdiplus::Picture picture;
    QCOMPARE(gdiplus::ReadPictureFile(QFile::encodeName(path).toStdString(), picture), Ok);
    QVERIFY(picture.rows);
    QVERIFY(picture.rows->Read({ { 0, size.height() } }, { { 0, size.width() } }));
    const QImage& decoded = picture.rows->Rows();
    const QImage read = QImageReader(path).read();
    QVERIFY2(!read.hasAlphaChannel() || decoded.hasAlphaChannel(), "decoded opaque where Qt's reader has transparency");
    const QImage qt = read.convertToFormat(decoded.format());
    QCOMPARE(decoded.size(), size);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (decoded.pixel(x, y) != qt.pixel(x, y))
                QFAIL(qPrintable(QString("pixel (%1, %2) is #%3, Qt's reader gives #%4").arg(x).arg(y)
                    .arg(decoded.pixel(x, y), 8, 16, QChar('0')).arg(qt.pixel(x, y), 8, 16, QChar('0'))));
}

void PicturePathsTest::aJpegIsDecodedAtTheSmallestScaleThatCoversItsDrawing_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("decodedSide");
    // Drawn 100 device pixels wide and high. A decoder's eighth of 793 is 99.125 pixels, which it
    // rounds up to 100: enough. An eighth of 792 is 99: not enough, so a quarter, 198.
    QTest::newRow("an eighth, exactly") << 800 << 100;
    QTest::newRow("an eighth, rounded up to enough") << 793 << 100;
    QTest::newRow("an eighth one short: a quarter") << 792 << 198;
    QTest::newRow("a quarter, rounded up") << 401 << 101;
}

// The smallest of the decoder's scales whose pixels cover the drawing: never one too large.
void PicturePathsTest::aJpegIsDecodedAtTheSmallestScaleThatCoversItsDrawing()
{
    QFETCH(int, side);
    QFETCH(int, decodedSide);
    if (m_view->Handle()->devicePixelRatioF() != 1.0)
        QSKIP("the sizes are worked out for a device pixel ratio of 1");
    const QColor colour = pictures::FixtureColor();
    QVERIFY(encoded::WriteJpeg(pictures::PicturePath(), side, side, [colour](int, int) { return unsigned(colour.rgb()); }));
    m_view->SetXLocation(11.0f);
    m_view->SetYLocation(9.0f);
    const long long before = gdiplus::JpegPixelsDecoded();
    scene::RenderView(m_view);
    QCOMPARE(gdiplus::JpegPixelsDecoded() - before, static_cast<long long>(decodedSide) * decodedSide);
}

void PicturePathsTest::aJpegIsDecodedAtTheSizeItIsDrawn_data()
{
    QTest::addColumn<float>("scale");
    QTest::addColumn<QString>("kind");

    for (const char* kind : { "baseline", "progressive", "grey", "CMYK" }) {
        QTest::addRow("reduced a lot, %s", kind) << 0.2f << QString(kind);
        QTest::addRow("reduced, %s", kind) << 1.0f << QString(kind);
        QTest::addRow("enlarged, %s", kind) << 3.0f << QString(kind);
    }
}

void PicturePathsTest::aJpegIsDecodedAtTheSizeItIsDrawn()
{
    QFETCH(float, scale);
    QFETCH(QString, kind);
    const QRgb colour = kind == "grey" ? qRgb(qGray(pictures::FixtureColor().rgb()), qGray(pictures::FixtureColor().rgb()),
                                             qGray(pictures::FixtureColor().rgb()))
                                       : pictures::FixtureColor().rgb();
    QImage solid(1600, 1200, kind == "grey" ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    solid.fill(QColor(colour));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setQuality(100);
    writer.setProgressiveScanWrite(kind == "progressive");
    QVERIFY(writer.write(solid));
    // Qt writes no CMYK: libjpeg does, and Qt's reader decodes it.
    if (kind == "CMYK") {
        QVERIFY(encoded::WriteJpeg(pictures::PicturePath(), 1600, 1200, [colour](int, int) { return unsigned(colour); }, true));
        QFile written(pictures::PicturePath());
        QVERIFY(written.open(QIODevice::ReadOnly));
        jpeg = written.readAll();
    }
    m_view->SetXLocation(11.0f);
    m_view->SetYLocation(9.0f);
    m_view->SetScale(scale);
    const long long before = gdiplus::JpegPixelsDecoded();
    const QImage rendered = RenderWith(jpeg);

    // Decoded when drawn, at no more than twice the size it is drawn at each way, or the decoder's
    // smallest scale (an eighth each way), never whole.
    const qreal ratio = rendered.devicePixelRatio();
    const double drawn = std::pow(100 * scale * ratio, 2);
    const long long decoded = gdiplus::JpegPixelsDecoded() - before;
    QVERIFY2(decoded > 0 && decoded <= std::max(4 * drawn, (1600.0 / 8) * (1200.0 / 8)) && decoded < 1600 * 1200,
        qPrintable(QString("%1 pixels decoded for %2 drawn").arg(decoded).arg(drawn)));

    // Placed exactly; the colour within what JPEG's colour conversion rounds away.
    const QString difference = DifferenceWithin(rendered, scene::ForView(11.0f, 9.0f, scale, colour), 3);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// A JPEG whose bottom lies below the view is decoded down to the last row in view, and no further.
void PicturePathsTest::aJpegIsDecodedDownToTheLastRowInView()
{
    QImage solid(1600, 1200, QImage::Format_RGB32);
    solid.fill(pictures::FixtureColor());
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(solid.save(&buffer, "JPEG", 90));
    pictures::WriteBytes(pictures::PicturePath(), jpeg);
    m_view->SetScale(3.0f);
    const auto decodedAt = [this](float y) {
        m_view->SetYLocation(y);
        const long long before = gdiplus::JpegPixelsDecoded();
        scene::RenderView(m_view);
        return gdiplus::JpegPixelsDecoded() - before;
    };
    // The bottom 100 of its 300 rows in view, then its top 100.
    const long long bottomInView = decodedAt(-200.0f);
    const long long topInView = decodedAt(150.0f);
    QVERIFY2(bottomInView > 0 && topInView > 0 && topInView * 2 < bottomInView,
        qPrintable(QString("%1 pixels decoded for the top in view, %2 for the bottom").arg(topInView).arg(bottomInView)));
}

void PicturePathsTest::aJpegIsDrawnAtItsTrueSize_data()
{
    QTest::addColumn<float>("scale");
    QTest::addRow("scale 1") << 1.0f;
    QTest::addRow("scale 3") << 3.0f;
}

// A JPEG decoded at a reduced scale covers its last row and column only in part (227 pixels at 3/8
// are 85.125): stretched by its true extent, its sharp far edges land where straight Qt draws the
// whole decoding, not squeezed inward by up to half a pixel.
void PicturePathsTest::aJpegIsDrawnAtItsTrueSize()
{
    QFETCH(float, scale);
    QImage detail(227, 149, QImage::Format_RGB32);
    detail.fill(QColor(60, 120, 190));
    for (int y = 0; y < detail.height(); ++y)
        for (int x = 0; x < detail.width(); ++x)
            if (x >= detail.width() - 3 || y >= detail.height() - 3)
                detail.setPixel(x, y, qRgb(250, 240, 40));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(detail.save(&buffer, "JPEG", 100));
    m_view->SetXLocation(20.0f);
    m_view->SetYLocation(10.0f);
    m_view->SetScale(scale);
    const long long before = gdiplus::JpegPixelsDecoded();
    const QImage rendered = RenderWith(jpeg);
    QVERIFY2(gdiplus::JpegPixelsDecoded() - before < 227 * 149 || scale * rendered.devicePixelRatio() * 100 >= 149,
        "decoded whole where a reduced scale covers the drawing");

    const double psnr = PsnrAgainstStraightQt(rendered, jpeg, QPointF(20, 10), scale);
    // A reduced scale averages where a stretch of the whole decoding samples: the two never agree
    // exactly, and 34 dB is far above a picture squeezed by half a pixel (27 to 30 dB here).
    QVERIFY2(psnr >= 34, qPrintable(QString("%1 dB against Qt's drawing of the whole decoding").arg(psnr, 0, 'f', 1)));
}

void PicturePathsTest::aJpegOfEveryKindIsDrawnAsStraightQtDrawsIt_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<float>("scale");
    for (const QString kind : { "colours at half the rows and columns (4:2:0)", "CMYK", "colours at a quarter of the columns (4:1:1)" })
        for (const float scale : { 0.5f, 1.0f, 2.0f })
            QTest::newRow(qPrintable(QString("%1, scale %2").arg(kind).arg(scale, 0, 'f', 1))) << kind << scale;
}

// A photograph of 800 x 600 pixels of each kind that writers make, decoded at the size it is drawn:
// as close to straight Qt's drawing of its whole decoding as a reduced scale allows.
void PicturePathsTest::aJpegOfEveryKindIsDrawnAsStraightQtDrawsIt()
{
    QFETCH(QString, kind);
    QFETCH(float, scale);
    // Shading and broad shapes, as a photograph has them, with no detail finer than the drawing.
    const encoded::PixelAt photo = [](int x, int y) {
        const double wave = std::sin(x / 37.0) * std::cos(y / 29.0);
        const auto channel = [](double value) { return static_cast<unsigned>(std::clamp(value, 0.0, 255.0)); };
        return 0xff000000u | channel(x * 255.0 / 800 * 0.7 + 60 * wave + 30) << 16 | channel(y * 255.0 / 600 * 0.6 + 50 * wave + 40) << 8
            | channel(128 + 100 * wave);
    };
    const QString path = pictures::PicturePath();
    if (kind == "CMYK")
        QVERIFY(encoded::WriteJpeg(path, 800, 600, photo, true));
    else if (kind.contains("4:1:1"))
        QVERIFY(encoded::WriteJpeg411(path, 800, 600, photo));
    else
        QVERIFY(encoded::WriteJpeg(path, 800, 600, photo));
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray jpeg = written.readAll();
    m_view->SetXLocation(20.0f);
    m_view->SetYLocation(10.0f);
    m_view->SetScale(scale);
    const QImage rendered = RenderWith(jpeg);
    const double psnr = PsnrAgainstStraightQt(rendered, jpeg, QPointF(20, 10), scale);
    qInfo("%.1f dB", psnr);
    QVERIFY2(psnr >= 40, qPrintable(QString("%1 dB against Qt's drawing of the whole decoding").arg(psnr, 0, 'f', 1)));
}

void PicturePathsTest::aDrawingShowsNothingOfTheOneBefore_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<float>("scale");
    for (const QString format : { "24-bit BMP", "32-bit BMP", "PNG", "interlaced PNG", "JPEG" })
        for (const float scale : { 0.2f, 1.0f, 1.3f, 3.0f })
            QTest::newRow(qPrintable(QString("%1, scale %2").arg(format).arg(scale, 0, 'f', 1))) << format << scale;
}

// Two pictures of one size and different colours, drawn in turn at the same place: the second
// paint shows the second picture alone, nothing of the first.
void PicturePathsTest::aDrawingShowsNothingOfTheOneBefore()
{
    QFETCH(QString, format);
    QFETCH(float, scale);
    const QString path = pictures::PicturePath();
    const auto write = [&](QRgb colour) {
        const encoded::PixelAt pixel = [colour](int, int) { return unsigned(colour); };
        if (format == "24-bit BMP")
            return encoded::WriteBmp(path, 640, 480, pixel);
        if (format == "PNG" || format == "interlaced PNG")
            return encoded::WritePng(path, { encoded::PngKind::Rgb8, 640, 480, format == "interlaced PNG" }, pixel);
        if (format == "JPEG")
            return encoded::WriteJpeg(path, 640, 480, pixel);
        // A 32-bit BMP, which Qt's reader decodes whole.
        QImage image(640, 480, QImage::Format_ARGB32);
        image.fill(colour);
        return image.save(path, "BMP");
    };
    m_view->SetXLocation(7.0f);
    m_view->SetYLocation(5.0f);
    m_view->SetScale(scale);
    const QRgb first = qRgb(250, 20, 20);
    const QRgb second = qRgb(20, 40, 230);
    QVERIFY(write(first));
    scene::RenderView(m_view);
    QVERIFY(write(second));
    const QImage rendered = scene::RenderView(m_view).convertToFormat(QImage::Format_RGB32);

    const QString difference = DifferenceWithin(rendered, scene::ForView(7.0f, 5.0f, scale, second), 4);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void PicturePathsTest::aPaintAsksTheReaderOnce_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<float>("scale");
    QTest::addColumn<float>("x");

    for (const char* format : { "24-bit BMP", "PNG", "JPEG", "8-bit BMP", "BMP cut short", "missing" }) {
        QTest::addRow("%s, whole", format) << QString(format) << 1.0f << 0.0f;
        QTest::addRow("%s, enlarged and cut by the view", format) << QString(format) << 3.0f << -120.0f;
        QTest::addRow("%s, out of view", format) << QString(format) << 1.0f << -250.0f;
    }
}

// The picture, what it is, and what the paint samples of it come in one request, whatever the
// picture and wherever it is drawn; the release of each paint's picture goes with the next.
void PicturePathsTest::aPaintAsksTheReaderOnce()
{
    QFETCH(QString, format);
    QFETCH(float, scale);
    QFETCH(float, x);
    const QString path = pictures::PicturePath();
    const encoded::PixelAt pixel = [](int px, int py) { return 0xFF000000u | unsigned(px * 7 % 256) << 16 | unsigned(py * 5 % 256) << 8; };
    if (format == "24-bit BMP")
        pictures::WriteBytes(path, bmp::Encode({ bmp::Kind::Rgb24, 300, 300, false }));
    else if (format == "PNG")
        QVERIFY(encoded::WritePng(path, { encoded::PngKind::Rgb8, 300, 300, false }, pixel));
    else if (format == "JPEG")
        QVERIFY(encoded::WriteJpeg(path, 300, 300, pixel));
    else if (format == "8-bit BMP")
        pictures::WriteBytes(path, bmp::Encode({ bmp::Kind::Palette8, 300, 300, false }));
    else if (format == "BMP cut short")
        pictures::WriteBytes(path, bmp::Encode({ bmp::Kind::Rgb24, 300, 300, false }).chopped(5000));
    else
        pictures::Remove(path);
    m_view->SetScale(scale);
    m_view->SetXLocation(x);
    // The first paint also has the picture's folder watched.
    scene::RenderView(m_view);

    constexpr int kPaints = 3;
    const long long before = gdiplus::PictureReaderCalls();
    for (int paint = 0; paint < kPaints; ++paint)
        scene::RenderView(m_view);
    QCOMPARE(gdiplus::PictureReaderCalls() - before, kPaints);
}

WORLDPAGE_TEST_MAIN(PicturePathsTest)
#include "tst_picture_paths.moc"
