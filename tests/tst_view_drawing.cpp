// What the view draws: the picture where the world transform puts it and the dashed outline on
// its border, over a table of offsets and scales, and the outline alone when the picture is bad.

#include "GraphicsSession.h"
#include "Pictures.h"
#include "TestMain.h"
#include "ViewScene.h"

#include "ConversionHint.h"
#include "Unit1.h"
#include "gdiplus/Diagnostics.h"
#include "vcl/Application.h"

#include <QDir>
#include <QFile>

class ViewDrawingTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void drawsThePictureWithItsOutline_data();
    void drawsThePictureWithItsOutline();
    void drawsTheSamplePictureUpright();
    void drawsTheOutlineAloneForABadPicture_data();
    void drawsTheOutlineAloneForABadPicture();
    void decidesTheFormatByContent();
    void drawsAtDeviceResolution();
    void resizingMovesNothing_data();
    void resizingMovesNothing();

private:
    void Show(float x, float y, float scale);
    QString CompareWith(bool picture, float x, float y, float scale);

    GraphicsSession m_session;
    TMyPanel* m_view { nullptr };
};

void ViewDrawingTest::init()
{
    m_view = scene::OpenMainWindow();
    QVERIFY(m_view);
    pictures::WriteSolid(pictures::PicturePath(), 7, 5, pictures::FixtureColor());
}

void ViewDrawingTest::cleanup()
{
    scene::CloseMainWindow();
    m_view = nullptr;
    pictures::Remove(pictures::PicturePath());
}

void ViewDrawingTest::Show(float x, float y, float scale)
{
    m_view->SetXLocation(x);
    m_view->SetYLocation(y);
    m_view->SetScale(scale);
}

QString ViewDrawingTest::CompareWith(bool picture, float x, float y, float scale)
{
    scene::Expectation expected = scene::ForView(x, y, scale, pictures::FixtureColor().rgb());
    expected.picture = picture;
    // Every device pixel, at whatever density the screen has: edges on device pixels, never blended.
    const QString difference = scene::Compare(scene::RenderView(m_view), expected);
    // What became of the picture, as the readout says it, tells a failure's cause.
    return difference.isEmpty() ? difference : difference + " (" + QString::fromStdString(m_view->Hint()).section('\n', -1) + ")";
}

void ViewDrawingTest::drawsThePictureWithItsOutline_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<float>("scale");

    QTest::newRow("start-up") << 0.0f << 0.0f << 1.0f;
    for (const float scale : { 0.2f, 0.5f, 1.5f, 2.0f, 2.5f, 3.0f })
        QTest::addRow("scale %.1f at the origin", scale) << 0.0f << 0.0f << scale;
    QTest::newRow("far right and bottom, largest") << 250.0f << 150.0f << 3.0f;
    QTest::newRow("far left and top, smallest: not visible") << -250.0f << -150.0f << 0.2f;
    QTest::newRow("far left, smallest: not visible") << -250.0f << 0.0f << 0.2f;
    QTest::newRow("far left and top, largest: only its corner") << -250.0f << -150.0f << 3.0f;
    QTest::newRow("right end of the first trackbar") << 250.0f << 0.0f << 1.0f;
    QTest::newRow("bottom end of the second trackbar") << 0.0f << 150.0f << 1.0f;
    QTest::newRow("one pixel off the corner") << -1.0f << -1.0f << 1.0f;
    QTest::newRow("outline just at the right edge") << 243.0f << 10.0f << 1.0f;
    QTest::newRow("outline just past the right edge") << 244.0f << 10.0f << 1.0f;
    QTest::newRow("inside, odd offsets") << 123.0f << 37.0f << 1.5f;
    QTest::newRow("negative offsets, enlarged") << -37.0f << -101.0f << 2.5f;
}

void ViewDrawingTest::drawsThePictureWithItsOutline()
{
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(float, scale);
    Show(x, y, scale);
    const QString difference = CompareWith(true, x, y, scale);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(gdiplus::LiveObjectCount(), 0);
    // The quick whole-image check used over the whole control space says the same.
    const scene::Expectation expected = scene::ForView(x, y, scale, pictures::FixtureColor().rgb());
    const QString quick = scene::CompareQuickly(scene::RenderView(m_view), expected);
    QVERIFY2(quick.isEmpty(), qPrintable(quick));
    // The readout speaks of the page, in logical pixels, at every density.
    const QString corner = QString::fromStdString("(100, 100) → (" + FormatCoordinate(x + 100 * scale) + ", " + FormatCoordinate(y + 100 * scale) + ")");
    QVERIFY2(QString::fromStdString(m_view->Hint()).contains(corner), qPrintable(corner));
}

void ViewDrawingTest::drawsTheSamplePictureUpright()
{
    QFile::remove(pictures::PicturePath());
    QVERIFY(QFile::copy(WORLDPAGE_SAMPLE_PICTURE, pictures::PicturePath()));
    const QImage rendered = scene::RenderView(m_view);
    const qreal ratio = rendered.devicePixelRatio();
    const auto at = [&](int x, int y) { return rendered.pixel(int(x * ratio), int(y * ratio)); };
    // Points well inside the picture's regions, away from its grid lines.
    QCOMPARE(at(5, 5), qRgb(200, 30, 30));       // the origin corner is marked red
    QCOMPARE(at(15, 15), qRgb(140, 190, 230));   // top left quadrant
    QCOMPARE(at(65, 15), qRgb(150, 210, 140));   // top right
    QCOMPARE(at(15, 65), qRgb(240, 190, 120));   // bottom left
    QCOMPARE(at(65, 65), qRgb(200, 160, 220));   // bottom right
    QCOMPARE(at(103, 50), qRgb(255, 255, 255));  // white beyond the outline
}

void ViewDrawingTest::drawsTheOutlineAloneForABadPicture_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("folder");

    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("empty") << QByteArray("") << false;
    QTest::newRow("text") << QByteArray("this is not a picture\n") << false;
    QTest::newRow("truncated header") << QByteArray("BM\x36\x00\x00\x00\x00\x00", 8) << false;
    QTest::newRow("a folder of that name") << QByteArray() << true;
}

void ViewDrawingTest::drawsTheOutlineAloneForABadPicture()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, folder);
    const QString path = pictures::PicturePath();
    pictures::Remove(path);
    if (folder)
        QVERIFY(QDir().mkdir(path));
    else if (!content.isNull())
        pictures::WriteBytes(path, content);

    Show(30.0f, 20.0f, 1.5f);
    const QString difference = CompareWith(false, 30.0f, 20.0f, 1.5f);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(gdiplus::LiveObjectCount(), 0);

    // The next paint with a good picture draws it.
    pictures::WriteSolid(path, 7, 5, pictures::FixtureColor());
    const QString recovered = CompareWith(true, 30.0f, 20.0f, 1.5f);
    QVERIFY2(recovered.isEmpty(), qPrintable(recovered));
}

void ViewDrawingTest::decidesTheFormatByContent()
{
    const QString png = QDir::temp().filePath("worldpage-fixture.png");
    pictures::WriteSolid(png, 7, 5, pictures::FixtureColor());
    QFile::remove(pictures::PicturePath());
    QVERIFY(QFile::rename(png, pictures::PicturePath()));
    Show(10.0f, 10.0f, 0.5f);
    const QString difference = CompareWith(true, 10.0f, 10.0f, 0.5f);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void ViewDrawingTest::drawsAtDeviceResolution()
{
    const qreal ratio = m_view->Handle()->devicePixelRatioF();
    if (ratio != 2.0)
        QSKIP("run with QT_SCALE_FACTOR=2 to check drawing on a high-density screen");
    // A 200 x 200 checkerboard in 100 x 100 logical pixels: one picture pixel per device pixel, so
    // a picture drawn at device resolution shows every square, and one upscaled from logical
    // pixels would show 2 x 2 blocks.
    QImage checker(200, 200, QImage::Format_RGB32);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            checker.setPixel(x, y, (x + y) % 2 ? qRgb(20, 20, 200) : qRgb(240, 200, 40));
    QVERIFY(checker.save(pictures::PicturePath(), "PNG"));
    Show(10.0f, 10.0f, 1.0f);
    const QImage rendered = scene::RenderView(m_view).convertToFormat(QImage::Format_RGB32);
    // Inside the outline, away from its dashes.
    for (int y = 24; y < 218; ++y)
        for (int x = 24; x < 218; ++x)
            QCOMPARE(rendered.pixel(x, y), checker.pixel(x - 20, y - 20));
}

void ViewDrawingTest::resizingMovesNothing_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("scale");

    QTest::newRow("larger") << QSize(600, 500) << 40.0f << 1.0f;
    // Odd sizes, whose edges fall inside device pixels at fractional densities.
    QTest::newRow("odd, larger") << QSize(601, 503) << 40.0f << 1.0f;
    QTest::newRow("odd, a little larger") << QSize(357, 329) << 40.0f << 1.0f;
    // The window is never narrower than designed; lower, it cuts the picture.
    QTest::newRow("lower than the picture's reach") << QSize(355, 131) << 40.0f << 1.0f;
    // Views 353 to 356 pixels wide and 254 to 257 high, whose right and bottom edges fall at each
    // quarter of a device pixel at 125 %, with the picture across them.
    for (int more = 0; more < 4; ++more)
        QTest::addRow("the picture across edges %d quarters into a device pixel", more)
            << QSize(363 + more, 329 + more) << 250.0f << 2.5f;
}

void ViewDrawingTest::resizingMovesNothing()
{
    QFETCH(QSize, window);
    QFETCH(float, x);
    QFETCH(float, scale);
    Show(x, 30.0f, scale);
    Form1->Show();
    Form1->Handle()->resize(window);
    QCoreApplication::processEvents();
    QCOMPARE(m_view->Handle()->size(), window - QSize(10, 75));
    // Every device pixel of the view, its edges included: white to its edges, nothing unpainted.
    const scene::Expectation expected = scene::ForView(x, 30.0f, scale, pictures::FixtureColor().rgb());
    const QString difference = scene::Compare(scene::RenderView(m_view), expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

WORLDPAGE_TEST_MAIN(ViewDrawingTest)
#include "tst_view_drawing.moc"
