// Pictures as large as cameras make them, in the formats users have: drawn in the right place at
// every scale, in memory that follows what is drawn rather than the file, and never with rows that
// an earlier paint left behind.

#include "BmpWriter.h"
#include "EncodedPictures.h"
#include "GraphicsSession.h"
#include "Pictures.h"
#include "TestMain.h"
#include "ViewScene.h"

#include "Unit1.h"
#include "gdiplus/Diagnostics.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

enum class Format { Png, InterlacedPng, Jpeg, Bmp };

// Four quadrants of four colours, so that a picture drawn misplaced, mirrored or cut shows.
constexpr QRgb kQuadrants[4] = { qRgb(200, 40, 40), qRgb(40, 160, 60), qRgb(40, 60, 200), qRgb(220, 200, 40) };

encoded::PixelAt Quadrants(int width, int height)
{
    return [width, height](int x, int y) { return unsigned(kQuadrants[(x >= width / 2) + 2 * (y >= height / 2)]); };
}

encoded::PixelAt Solid(QRgb colour)
{
    return [colour](int, int) { return unsigned(colour); };
}

bool Write(Format format, int width, int height, const encoded::PixelAt& pixel)
{
    const QString path = pictures::PicturePath();
    switch (format) {
    case Format::Png:
    case Format::InterlacedPng:
        return encoded::WritePng(path, { encoded::PngKind::Rgb8, width, height, format == Format::InterlacedPng }, pixel);
    case Format::Jpeg:
        return encoded::WriteJpeg(path, width, height, pixel);
    case Format::Bmp:
        return encoded::WriteBmp(path, width, height, pixel);
    }
    return false;
}

bool Near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

Q_DECLARE_METATYPE(Format)

class BigPicturesTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void drawsPicturesOfUpTo100Megapixels_data();
    void drawsPicturesOfUpTo100Megapixels();
    void aPaintHoldsTheRowsItDrawsNotThePicture();
    void rowsAnEarlierPaintReadNeverShow_data();
    void rowsAnEarlierPaintReadNeverShow();
    void aTinyPngClaimingAHugeChunkCostsNothing_data();
    void aTinyPngClaimingAHugeChunkCostsNothing();

private:
    // The most bytes that reading the picture held during one paint of the view.
    long long PaintAndMeasure();

    GraphicsSession m_session;
    TMyPanel* m_view { nullptr };
};

void BigPicturesTest::init()
{
    m_view = scene::OpenMainWindow();
    QVERIFY(m_view);
}

void BigPicturesTest::cleanup()
{
    scene::CloseMainWindow();
    pictures::Remove(pictures::PicturePath());
}

long long BigPicturesTest::PaintAndMeasure()
{
    gdiplus::ResetPictureBytesHeldPeak();
    const long long before = gdiplus::PictureBytesHeldPeak();
    scene::RenderView(m_view);
    return gdiplus::PictureBytesHeldPeak() - before;
}

void BigPicturesTest::aTinyPngClaimingAHugeChunkCostsNothing_data()
{
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<bool>("interlaced"); // read by Qt's reader, not row by row
    for (const bool interlaced : { false, true })
        for (const char* chunk : { "tEXt", "zTXt", "iTXt", "pCAL", "sCAL", "sPLT", "iCCP", "PLTE", "prVt" })
            QTest::addRow("%s%s", chunk, interlaced ? ", interlaced" : "") << QByteArray(chunk) << interlaced;
}

// A PNG of a few bytes whose one chunk claims a gigabyte: whatever libpng would make of it, a
// paint holds no more than a little, and draws the outline alone.
void BigPicturesTest::aTinyPngClaimingAHugeChunkCostsNothing()
{
    QFETCH(QByteArray, chunk);
    QFETCH(bool, interlaced);
    const auto u32 = [](quint32 value) {
        const char bytes[4] = { char(value >> 24), char(value >> 16), char(value >> 8), char(value) };
        return QByteArray(bytes, 4);
    };
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    const QByteArray header = QByteArray("IHDR") + u32(1) + u32(1) + QByteArray("\x08\x02\x00\x00", 4) + char(interlaced ? 1 : 0);
    png += u32(13) + header + u32(0);
    png += u32(0x3FFFFFF0) + chunk + QByteArray(24, 'x');
    pictures::WriteBytes(pictures::PicturePath(), png);
    const long long held = PaintAndMeasure();
    QVERIFY2(held < (8 << 20), qPrintable(QString("%1 bytes held").arg(held)));
    scene::Expectation outlineAlone = scene::ForView(0.0f, 0.0f, 1.0f, 0);
    outlineAlone.picture = false;
    const QString difference = scene::Compare(scene::RenderView(m_view), outlineAlone);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void BigPicturesTest::drawsPicturesOfUpTo100Megapixels_data()
{
    QTest::addColumn<Format>("format");
    QTest::addColumn<int>("side");
    QTest::addColumn<QString>("named");

    QTest::newRow("36-MP PNG") << Format::Png << 6000 << "(6000 × 6000 ピクセル, PNG)";
    QTest::newRow("100-MP PNG") << Format::Png << 10000 << "(10000 × 10000 ピクセル, PNG)";
    QTest::newRow("36-MP interlaced PNG") << Format::InterlacedPng << 6000 << "(6000 × 6000 ピクセル, PNG)";
    QTest::newRow("100-MP JPEG") << Format::Jpeg << 10000 << "(10000 × 10000 ピクセル, JPEG)";
}

void BigPicturesTest::drawsPicturesOfUpTo100Megapixels()
{
    QFETCH(Format, format);
    QFETCH(int, side);
    QFETCH(QString, named);
    QVERIFY(Write(format, side, side, Quadrants(side, side)));

    // Whole in the view at scale 1, and enlarged past its bottom edge at scale 3.
    for (const float scale : { 1.0f, 3.0f }) {
        m_view->SetXLocation(20.0f);
        m_view->SetYLocation(10.0f);
        m_view->SetScale(scale);
        const QImage rendered = scene::RenderView(m_view);
        const qreal ratio = rendered.devicePixelRatio();
        const double quarter = 25 * scale, threeQuarters = 75 * scale;
        const QPointF centres[4] = { { quarter, quarter }, { threeQuarters, quarter }, { quarter, threeQuarters }, { threeQuarters, threeQuarters } };
        for (int i = 0; i < 4; ++i) {
            const QPoint at = ((centres[i] + QPointF(20, 10)) * ratio).toPoint();
            if (at.y() >= rendered.height())
                continue;
            const QRgb got = rendered.pixel(at);
            QVERIFY2(Near(got, kQuadrants[i], 8),
                qPrintable(QString("scale %1, quadrant %2 at (%3, %4) is #%5; %6").arg(scale).arg(i).arg(at.x()).arg(at.y()).arg(got, 8, 16)
                    .arg(QString::fromStdString(m_view->Hint()).split(QChar(10)).last())));
        }
        QVERIFY2(QString::fromStdString(m_view->Hint()).endsWith(named), m_view->Hint().c_str());
    }
}

// The 100-MP PNG enlarged 3 times, and an interlaced one as wide, hold the rows that the view
// samples and a decoder's buffers: no more than the BMP path needs for the same picture, plus
// 2 MiB, and far less than the picture.
void BigPicturesTest::aPaintHoldsTheRowsItDrawsNotThePicture()
{
    constexpr int kSide = 10000;
    m_view->SetXLocation(20.0f);
    m_view->SetYLocation(10.0f);
    m_view->SetScale(3.0f);

    // A small picture before each, so that neither finds rows of the same size kept.
    const auto forgetKeptRows = [this] {
        QVERIFY(Write(Format::Png, 64, 64, Solid(kQuadrants[0])));
        scene::RenderView(m_view);
    };
    forgetKeptRows();
    QVERIFY(bmp::WriteSparse(pictures::PicturePath(), bmp::Kind::Rgb24, kSide, 24));
    const long long bmpHeld = PaintAndMeasure();
    forgetKeptRows();
    QVERIFY(Write(Format::Png, kSide, kSide, Quadrants(kSide, kSide)));
    const long long pngHeld = PaintAndMeasure();
    forgetKeptRows();
    // As wide, half as tall: the rows a paint samples are as many and as long.
    QVERIFY(Write(Format::InterlacedPng, kSide, kSide / 2, Quadrants(kSide, kSide / 2)));
    const long long interlacedHeld = PaintAndMeasure();

    const QString figures = QString("held by one paint: BMP %1 KiB, PNG %2 KiB, interlaced PNG %3 KiB")
                                .arg(bmpHeld / 1024).arg(pngHeld / 1024).arg(interlacedHeld / 1024);
    qInfo("%s", qPrintable(figures));
    QVERIFY2(bmpHeld > 0 && pngHeld > 0 && interlacedHeld > 0, qPrintable(figures));
    for (const long long held : { pngHeld, interlacedHeld }) {
        QVERIFY2(held <= bmpHeld + (2 << 20), qPrintable(figures));
        QVERIFY2(held <= 32 << 20, qPrintable(figures));
    }
    // Drawn, too.
    QVERIFY(QString::fromStdString(m_view->Hint()).endsWith("PNG)"));
}

void BigPicturesTest::rowsAnEarlierPaintReadNeverShow_data()
{
    QTest::addColumn<Format>("format");
    QTest::newRow("24-bit BMP") << Format::Bmp;
    QTest::newRow("PNG") << Format::Png;
}

// A paint keeps the memory of its rows for the next one; what it read there must not come back
// when the file has changed and the next paint samples other rows.
void BigPicturesTest::rowsAnEarlierPaintReadNeverShow()
{
    QFETCH(Format, format);
    constexpr int kWidth = 2400, kHeight = 1800;
    const QRgb before = kQuadrants[0], after = kQuadrants[2];
    QVERIFY(Write(format, kWidth, kHeight, Solid(before)));
    m_view->SetScale(1.0f);
    scene::RenderView(m_view);

    QVERIFY(Write(format, kWidth, kHeight, Solid(after)));
    const struct {
        float scale, y;
    } states[] = { { 3.0f, 7.0f }, { 1.0f, 3.0f }, { 0.2f, 0.0f } };
    for (const auto& state : states) {
        m_view->SetYLocation(state.y);
        m_view->SetScale(state.scale);
        const QImage rendered = scene::RenderView(m_view);
        int afterPixels = 0;
        for (int y = 0; y < rendered.height(); ++y)
            for (int x = 0; x < rendered.width(); ++x) {
                const QRgb pixel = rendered.pixel(x, y);
                afterPixels += pixel == after;
                if (qRed(pixel) > qBlue(pixel) + 40)
                    QFAIL(qPrintable(QString("scale %1: pixel (%2, %3) is #%4, from the earlier picture").arg(state.scale).arg(x).arg(y).arg(pixel, 8, 16)));
            }
        QVERIFY2(afterPixels > 0, "the new picture is not drawn");
    }
}

WORLDPAGE_TEST_MAIN(BigPicturesTest)
#include "tst_big_pictures.moc"
