// The graphics layer: the world transform and its orders, point conversion, the pixels of
// stretched pictures and dashed outlines, and the statuses of calls that cannot work.

#include "BmpWriter.h"
#include "EncodedPictures.h"
#include "GraphicsSession.h"
#include "Pictures.h"
#include "TestMain.h"
#include "ViewScene.h"

#include "gdiplus/Diagnostics.h"
#include "gdiplus/GdipObj.h"
#include "gdiplus/Matrix.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <functional>

// Exercises the matrix class, the flat Gdip functions and the TGP wrappers by drawing on small
// off-screen images and comparing pixels, converted points and statuses. A drawing test opens a
// GraphicsSession, paints through the Surface's DeviceContext, and calls Finish to get the image.
// Graphics objects are kept in inner scopes, or deleted by hand, where they must be gone before
// the painter ends or the session closes. The two metatype declarations let a matrix order and a
// callable serve as columns of test data.
Q_DECLARE_METATYPE(MatrixOrder)

namespace {

// A white off-screen image with a paint in progress on it.
struct Surface {
    explicit Surface(int width, int height)
        : image(width, height, QImage::Format_ARGB32_Premultiplied)
    {
        // Filled before the painter begins, so any pixel that is not white afterwards was drawn by
        // the test.
        image.fill(Qt::white);
        painter.begin(&image);
    }
    QImage Finish()
    {
        // The painter ends before the image is handed out, so the pixels are complete and nothing
        // is still painting on them. No drawing is possible through the context after this.
        painter.end();
        return image;
    }

    // The order of these members matters. They are built from top to bottom, so the context
    // receives the address of the painter beside it, and they are destroyed in reverse, so the
    // painter goes before the image it paints on.
    QImage image;
    QPainter painter;
    DeviceContext context { &painter };
};

QRect BoundsOfColor(const QImage& image, QRgb color)
{
    // Starts null and grows by one pixel for each exact match, so a colour that does not occur
    // gives a null rectangle. Blended shades do not count.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == color)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

} // namespace

// What a call with a bad argument is made on: a surface and a pen that are good.
struct BadCallScene {
    DeviceContext* context { nullptr };
    GpGraphics* graphics { nullptr };
    GpPen* pen { nullptr };
    // Both points are (0, 0); they give the conversion calls a valid array when some other
    // argument is the bad one.
    TGPPointF points[2] {};
};
using BadCall = std::function<Status(BadCallScene&)>;
Q_DECLARE_METATYPE(BadCall)

class GraphicsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void shortcutsMatchTheGeneralMultiply();
    void translateThenScaleInEitherOrder_data();
    void translateThenScaleInEitherOrder();
    void convertedCornersBoundTheDrawnPicture_data();
    void convertedCornersBoundTheDrawnPicture();
    void hairlineOutlinesWalkTheDashPattern_data();
    void hairlineOutlinesWalkTheDashPattern();
    void badArgumentsGiveAStatus_data();
    void badArgumentsGiveAStatus();
    void aFailedPictureIsRecordedAndRefused();
    void callsWithoutASessionGiveAStatus();
    void wrappersReleaseWhatTheyCreate();
    void aVeryWideBmpDrawsAsItsWholeDecoding_data();
    void aVeryWideBmpDrawsAsItsWholeDecoding();

private:
    // Removes itself and the pictures in it when the test object is destroyed.
    QTemporaryDir m_folder;
    QString m_picturePath;
};

void GraphicsTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_picturePath = m_folder.filePath("solid.png");
    pictures::WriteSolid(m_picturePath, 7, 5, pictures::FixtureColor());
}

void GraphicsTest::shortcutsMatchTheGeneralMultiply()
{
    // The fields follow GDI+ order: the first pair is what x contributes to the new x and y, the
    // second pair what y contributes, and the last pair the offset.
    const Matrix a { 2.0f, 0.5f, -1.0f, 3.0f, 10.0f, -4.0f };
    // In a product the left factor acts first, so this translates and then scales.
    const Matrix b = Matrix::Translation(7.0f, 9.0f) * Matrix::Scaling(0.5f, 4.0f);
    const TGPPointF p { 3.0f, -2.0f };
    // b moves (3, -2) by (7, 9) to (10, 7), then scales it to (5, 28); a takes (x, y) to
    // (2x - y + 10, 0.5x + 3y - 4).
    QCOMPARE(b.Map(p).X, 5.0f);
    // (-2 + 9) × 4 = 28. Scaling first would give -2 × 4 + 9 = 1, so the value tells the two
    // orders apart.
    QCOMPARE(b.Map(p).Y, 28.0f);
    // A prepended transform acts first: (5, 28) through a.
    QCOMPARE(a.Prepended(b).Map(p).X, -8.0f);
    // 0.5 × 5 + 3 × 28 - 4 = 82.5.
    QCOMPARE(a.Prepended(b).Map(p).Y, 82.5f);
    // An appended one acts last: a gives (18, -8.5), then b.
    QCOMPARE(a.Appended(b).Map(p).X, 12.5f);
    // (-8.5 + 9) × 4 = 2.
    QCOMPARE(a.Appended(b).Map(p).Y, 2.0f);
    // The determinant of a is 2 × 3 - 0.5 × -1 = 6.5, so an inverse exists. The tolerance allows
    // for single-precision rounding on the way there and back.
    const TGPPointF back = a.Inverted().Map(a.Map(p));
    QVERIFY(qAbs(back.X - p.X) < 1e-5f && qAbs(back.Y - p.Y) < 1e-5f);
}

void GraphicsTest::translateThenScaleInEitherOrder_data()
{
    QTest::addColumn<MatrixOrder>("order");
    QTest::addColumn<QPointF>("expected");

    // (1, 1) translated by (10, 20), scaled by 3.
    QTest::newRow("prepend: scale acts first") << MatrixOrderPrepend << QPointF(13, 23);
    // Appended, the scale also multiplies the offset: (1 + 10) × 3 = 33 and (1 + 20) × 3 = 63.
    // Prepended, it leaves the offset alone: 1 × 3 + 10 = 13 and 1 × 3 + 20 = 23.
    QTest::newRow("append: scale acts last") << MatrixOrderAppend << QPointF(33, 63);
}

void GraphicsTest::translateThenScaleInEitherOrder()
{
    QFETCH(MatrixOrder, order);
    QFETCH(QPointF, expected);
    GraphicsSession session;
    Surface surface(8, 8);
    TGPGraphics graphics(&surface.context);
    QCOMPARE(graphics.TranslateTransform(10.0f, 20.0f, order), Ok);
    QCOMPARE(graphics.ScaleTransform(3.0f, 3.0f, order), Ok);

    TGPPointF point { 1.0f, 1.0f };
    // The destination space comes first and the source second, and the points are overwritten in
    // place.
    QCOMPARE(graphics.TransformPoints(CoordinateSpacePage, CoordinateSpaceWorld, &point, 1), Ok);
    QCOMPARE(QPointF(point.X, point.Y), expected);
    // The page coordinates from the call above go in as device coordinates and still lead back to
    // (1, 1), so page and device units must coincide on this surface.
    QCOMPARE(graphics.TransformPoints(CoordinateSpaceWorld, CoordinateSpaceDevice, &point, 1), Ok);
    // Back through the inverse, exact to single precision.
    QVERIFY2(qAbs(point.X - 1.0f) < 1e-5f && qAbs(point.Y - 1.0f) < 1e-5f,
        qPrintable(QString("(%1, %2)").arg(point.X).arg(point.Y)));
}

void GraphicsTest::convertedCornersBoundTheDrawnPicture_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<float>("scale");

    // At scale 0.4 the 100-unit square covers 40 pixels each way, which fits inside the 64 × 48
    // surface.
    QTest::newRow("identity-sized") << 0.0f << 0.0f << 0.4f;
    QTest::newRow("moved") << 3.0f << 4.0f << 0.3f;
    QTest::newRow("partly off the left") << -5.0f << 2.0f << 0.5f;
    // The square runs from (-20, -30) to (130, 120), so the picture must fill the surface with no
    // white left.
    QTest::newRow("enlarged past the edges") << -20.0f << -30.0f << 1.5f;
    // 100 × 0.01 is one pixel, at (9, 9). A rounding slip in either corner would lose it or double
    // it.
    QTest::newRow("one pixel") << 9.0f << 9.0f << 0.01f;
}

void GraphicsTest::convertedCornersBoundTheDrawnPicture()
{
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(float, scale);
    GraphicsSession session;
    Surface surface(64, 48);
    TGPPointF corners[2] = { { 0.0f, 0.0f }, { 100.0f, 100.0f } };
    {
        // The inner scope releases the image and the graphics object before Finish ends the
        // painter they draw through.
        TGPImage image(m_picturePath.toStdString());
        TGPGraphics graphics(&surface.context);
        graphics.TranslateTransform(x, y);
        graphics.ScaleTransform(scale, scale);
        // The 7 × 5 picture is stretched to this rectangle, whose corners are the two world points
        // converted on the next line.
        QCOMPARE(graphics.DrawImage(&image, MakeRect(0, 0, 100, 100)), Ok);
        QCOMPARE(graphics.TransformPoints(CoordinateSpacePage, CoordinateSpaceWorld, corners, 2), Ok);
    }
    const QImage drawn = surface.Finish();

    QCOMPARE(QPointF(corners[0].X, corners[0].Y), QPointF(x, y));
    QCOMPARE(QPointF(corners[1].X, corners[1].Y), QPointF(100 * scale + x, 100 * scale + y));
    // The right and bottom edges are exclusive while QRect built from two points includes both,
    // hence the - 1. In the moved row the corners (3, 4) and (33, 34) give columns 3 to 32 and
    // rows 4 to 33. The part outside the surface is then cut off.
    const QRect expected = QRect(QPoint(qRound(corners[0].X), qRound(corners[0].Y)),
        QPoint(qRound(corners[1].X) - 1, qRound(corners[1].Y) - 1)) & drawn.rect();
    QCOMPARE(BoundsOfColor(drawn, pictures::FixtureColor().rgb()), expected);
    // Opaque to the edge: every pixel inside is the picture's, none blended with the background.
    for (int row = expected.top(); row <= expected.bottom(); ++row)
        for (int column = expected.left(); column <= expected.right(); ++column)
            QCOMPARE(drawn.pixel(column, row), pictures::FixtureColor().rgb());
}

void GraphicsTest::hairlineOutlinesWalkTheDashPattern_data()
{
    QTest::addColumn<QRect>("rect");

    QTest::newRow("wide") << QRect(2, 3, 20, 10);
    QTest::newRow("odd sides") << QRect(1, 1, 7, 5);
    QTest::newRow("one by one") << QRect(4, 4, 1, 1);
    // Without width or height the outline shrinks to its starting point, and the call must still
    // succeed.
    QTest::newRow("a point") << QRect(4, 4, 0, 0);
    QTest::newRow("vertical line") << QRect(5, 2, 0, 9);
    QTest::newRow("horizontal line") << QRect(2, 6, 13, 0);
    // The outline starts off the surface, so its first dashes fall outside and two of its sides
    // are out of view.
    QTest::newRow("clipped top left") << QRect(-3, -2, 10, 10);
    QTest::newRow("clipped bottom right") << QRect(25, 15, 20, 20);
    // The sides lie 100,000 units away and the surface sees the interior alone, so nothing may be
    // drawn, however long the sides are.
    QTest::newRow("far outside") << QRect(-100000, -100000, 200000, 200000);
}

void GraphicsTest::hairlineOutlinesWalkTheDashPattern()
{
    QFETCH(QRect, rect);
    GraphicsSession session;
    Surface surface(32, 24);
    {
        TGPGraphics graphics(&surface.context);
        TGPPen pen(aclBlack, 1.0f);
        // The dotted styles are not drawn here, and refusing one leaves the pen as it was.
        QCOMPARE(pen.SetDashStyle(DashStyleDash), Ok);
        // The outline compared below is drawn after this refusal, so it also shows that the pen
        // kept its dashed style.
        QCOMPARE(pen.SetDashStyle(DashStyleDot), NotImplemented);
        QCOMPARE(graphics.DrawRectangle(&pen, rect.x(), rect.y(), rect.width(), rect.height()), Ok);
    }
    scene::Expectation expected;
    expected.x = rect.x();
    expected.y = rect.y();
    expected.width = rect.width();
    expected.height = rect.height();
    // No picture is drawn here, so the expected image holds the outline on its own.
    expected.picture = false;
    const QString difference = scene::Compare(surface.Finish(), expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void GraphicsTest::badArgumentsGiveAStatus_data()
{
    QTest::addColumn<BadCall>("call");
    // Converts each lambda to BadCall, the type the column was declared with; a bare lambda would
    // have a type of its own and not match.
    const auto row = [](const char* name, BadCall call) { QTest::newRow(name) << call; };

    // A call that gives its object back leaves it null when it fails.
    const auto created = [](Status status, const void* made) { return made ? GenericError : status; };
    row("surface on no device context", [=](BadCallScene&) { GpGraphics* made = nullptr; return created(GdipCreateFromHDC(nullptr, &made), made); });
    row("surface given back nowhere", [](BadCallScene& scene) { return GdipCreateFromHDC(scene.context, nullptr); });
    row("surface on a context without a painter", [=](BadCallScene&) {
        // A context exists here but holds no painter, which is a different case from passing no
        // context.
        DeviceContext noPainter;
        GpGraphics* made = nullptr;
        return created(GdipCreateFromHDC(&noPainter, &made), made);
    });
    row("reset without a surface", [](BadCallScene&) { return GdipResetWorldTransform(nullptr); });
    row("translate without a surface", [](BadCallScene&) { return GdipTranslateWorldTransform(nullptr, 1, 1, MatrixOrderPrepend); });
    row("scale by infinity", [](BadCallScene& scene) { return GdipScaleWorldTransform(scene.graphics, qInf(), 1, MatrixOrderPrepend); });
    // 7 is neither of the two orders, so the call has to check the value and not treat it as one
    // of them.
    row("unknown matrix order", [](BadCallScene& scene) { return GdipScaleWorldTransform(scene.graphics, 1, 1, static_cast<MatrixOrder>(7)); });
    row("convert without a surface", [](BadCallScene& scene) { return GdipTransformPoints(nullptr, CoordinateSpacePage, CoordinateSpaceWorld, scene.points, 2); });
    row("convert no points", [](BadCallScene& scene) { return GdipTransformPoints(scene.graphics, CoordinateSpacePage, CoordinateSpaceWorld, nullptr, 2); });
    row("convert a count of 0", [](BadCallScene& scene) { return GdipTransformPoints(scene.graphics, CoordinateSpacePage, CoordinateSpaceWorld, scene.points, 0); });
    // Tested apart from 0 because a negative count would turn into a huge one if it were taken as
    // unsigned.
    row("convert a count of -1", [](BadCallScene& scene) { return GdipTransformPoints(scene.graphics, CoordinateSpacePage, CoordinateSpaceWorld, scene.points, -1); });
    row("draw no picture", [](BadCallScene& scene) { return GdipDrawImageRect(scene.graphics, nullptr, 0, 0, 10, 10); });
    row("outline without a pen", [](BadCallScene& scene) { return GdipDrawRectangle(scene.graphics, nullptr, 0, 0, 10, 10); });
    row("outline at NaN", [](BadCallScene& scene) { return GdipDrawRectangle(scene.graphics, scene.pen, qQNaN(), 0, 10, 10); });
    row("pen of negative width", [=](BadCallScene&) { GpPen* made = nullptr; return created(GdipCreatePen1(aclBlack, -1.0f, UnitWorld, &made), made); });
    row("delete no pen", [](BadCallScene&) { return GdipDeletePen(nullptr); });
    row("dispose of no picture", [](BadCallScene&) { return GdipDisposeImage(nullptr); });
    row("delete no surface", [](BadCallScene&) { return GdipDeleteGraphics(nullptr); });
    row("convert back through a collapsed world", [](BadCallScene& scene) {
        // Scaling by 0 maps every world point to one place, so the matrix has no inverse.
        // Converting from page to world needs that inverse and must report a status instead of
        // dividing by zero.
        GdipScaleWorldTransform(scene.graphics, 0, 0, MatrixOrderPrepend);
        return GdipTransformPoints(scene.graphics, CoordinateSpaceWorld, CoordinateSpacePage, scene.points, 2);
    });
}

void GraphicsTest::badArgumentsGiveAStatus()
{
    QFETCH(BadCall, call);
    GraphicsSession session;
    Surface surface(8, 8);
    // The context is set here and the two pointers start null; the calls below fill them in, so a
    // row can spoil one argument and keep the others good.
    BadCallScene scene { &surface.context };
    QCOMPARE(GdipCreateFromHDC(scene.context, &scene.graphics), Ok);
    QCOMPARE(GdipCreatePen1(aclBlack, 1.0f, UnitWorld, &scene.pen), Ok);
    // One expected status serves all rows, so a case that should give a different status needs a
    // test of its own.
    QCOMPARE(call(scene), InvalidParameter);
    // The pen and the graphics object are created without wrappers, so they are deleted by hand,
    // before the painter ends.
    GdipDeletePen(scene.pen);
    GdipDeleteGraphics(scene.graphics);
    surface.Finish();
}

void GraphicsTest::aFailedPictureIsRecordedAndRefused()
{
    GraphicsSession session;
    Surface surface(8, 8);
    // The wrapper records why, and drawing the picture is refused.
    TGPImage missing(m_folder.filePath("missing.bmp").toStdString());
    QCOMPARE(missing.GetLastStatus(), FileNotFound);
    TGPGraphics wrapper(&surface.context);
    // The status here is about the argument, an image that did not load, and not a repeat of
    // FileNotFound.
    QCOMPARE(wrapper.DrawImage(&missing, MakeRect(0, 0, 10, 10)), InvalidParameter);
    QCOMPARE(wrapper.GetLastStatus(), InvalidParameter);
    // Reading the status resets it: the first read returned the error and this one finds Ok. Code
    // that needs the value twice has to keep it.
    QCOMPARE(wrapper.GetLastStatus(), Ok);
}

void GraphicsTest::callsWithoutASessionGiveAStatus()
{
    // The test depends on starting with no session, so one left open by an earlier test would show
    // here first.
    QVERIFY(!gdiplus::SessionIsOpen());
    Surface surface(8, 8);
    TGPGraphics graphics(&surface.context);
    QCOMPARE(graphics.GetLastStatus(), GdiplusNotInitialized);
    TGPPen pen(aclBlack);
    QCOMPARE(pen.GetLastStatus(), GdiplusNotInitialized);
    TGPImage image(m_picturePath.toStdString());
    QCOMPARE(image.GetLastStatus(), GdiplusNotInitialized);
    // The wrappers were built but hold no working objects, so the call fails on its arguments.
    QCOMPARE(graphics.DrawRectangle(&pen, 0, 0, 4, 4), InvalidParameter);

    // Objects that outlive their session draw nothing.
    GpGraphics* native = nullptr;
    // The flat functions are used so that the handles outlive the block below, which closes the
    // session that created them.
    GpPen* nativePen = nullptr;
    {
        GraphicsSession session;
        QCOMPARE(GdipCreateFromHDC(&surface.context, &native), Ok);
        QCOMPARE(GdipCreatePen1(aclBlack, 1.0f, UnitWorld, &nativePen), Ok);
    }
    // Both handles are non-null and were good when created, so the status comes from the closed
    // session.
    QCOMPARE(GdipDrawRectangle(native, nativePen, 0, 0, 4, 4), GdiplusNotInitialized);
    GdipDeletePen(nativePen);
    GdipDeleteGraphics(native);
    // A null rectangle means that no black pixel was found, so neither refused call drew anything.
    QCOMPARE(BoundsOfColor(surface.Finish(), qRgb(0, 0, 0)), QRect());

    // The first field is the version asked for. The refused start-up must also leave no session
    // open, which is why that is checked again below.
    const GdiplusStartupInput wrongVersion { 2, nullptr, false, false };
    ULONG_PTR token = 0;
    QCOMPARE(GdiplusStartup(&token, &wrongVersion, nullptr), UnsupportedGdiplusVersion);
    QVERIFY(!gdiplus::SessionIsOpen());
}

void GraphicsTest::wrappersReleaseWhatTheyCreate()
{
    GraphicsSession session;
    // The counts are taken relative to this one, so the test measures what the wrappers themselves
    // add.
    const int before = gdiplus::LiveObjectCount();
    {
        Surface surface(8, 8);
        TGPImage image(m_picturePath.toStdString());
        TGPGraphics graphics(&surface.context);
        TGPPen pen(aclBlack);
        // One object each for the image, the graphics and the pen; the Surface adds none.
        QCOMPARE(gdiplus::LiveObjectCount(), before + 3);
        QCOMPARE(image.GetWidth(), 7u);
        QCOMPARE(image.GetHeight(), 5u);
    }
    // Leaving the block ran the destructors, so the count has to be back at its starting value.
    QCOMPARE(gdiplus::LiveObjectCount(), before);
}

void GraphicsTest::aVeryWideBmpDrawsAsItsWholeDecoding_data()
{
    QTest::addColumn<int>("pictureWidth");
    QTest::addColumn<int>("drawnWidth");

    // Over a thousand separate runs of sampled columns a row: read with some bytes between them.
    QTest::newRow("3 columns a pixel, 3000 pixels wide") << 9000 << 3000;
    // 10400 / 2600 = 4 picture columns for each drawn pixel, against 9000 / 3000 = 3 in the row
    // above.
    QTest::newRow("4 columns a pixel, 2600 pixels wide") << 10400 << 2600;
    // The same ratio of 4 but 600 pixels wide, so there are far fewer runs in a row.
    QTest::newRow("few runs") << 2400 << 600;
}

// A 24-bit BMP, read by the columns it samples, shows the same pixels as the same picture
// decoded whole (an interlaced PNG of its pixels).
void GraphicsTest::aVeryWideBmpDrawsAsItsWholeDecoding()
{
    QFETCH(int, pictureWidth);
    QFETCH(int, drawnWidth);
    constexpr int kRows = 6;
    const QByteArray bmpBytes = bmp::Encode({ bmp::Kind::Rgb24, pictureWidth, kRows, false });
    const QString bmpPath = m_folder.filePath("wide.bmp");
    QFile bmpFile(bmpPath);
    QVERIFY(bmpFile.open(QIODevice::WriteOnly) && bmpFile.write(bmpBytes) == bmpBytes.size());
    bmpFile.close();
    QBuffer buffer;
    // The data is set before the buffer is opened, because QBuffer ignores setData on an open
    // device.
    buffer.setData(bmpBytes);
    buffer.open(QIODevice::ReadOnly);
    // Qt decodes the BMP for reference, and the PNG below is written from these pixels, so both
    // files hold the same picture.
    const QImage pixels = QImageReader(&buffer, "bmp").read();
    QVERIFY(!pixels.isNull());
    const QString pngPath = m_folder.filePath("wide.png");
    QVERIFY(encoded::WritePng(pngPath, { encoded::PngKind::Rgb8, pictureWidth, kRows, true },
        [&](int x, int y) { return unsigned(pixels.pixel(x, y)); }));

    GraphicsSession session;
    const auto draw = [&](const QString& path) {
        // Leaves a white margin of 10 pixels at either side and 2 above and below, so drawing past
        // the edges would show up in the comparison.
        Surface surface(drawnWidth + 20, kRows + 4);
        {
            TGPImage image(path.toStdString());
            TGPGraphics graphics(&surface.context);
            graphics.TranslateTransform(10, 2);
            // Makes the 100 × 100 world square cover drawnWidth × 6 pixels: for 3000 the factors
            // are 30 and 0.06. Picture rows map one to one, so the reduction is in the columns
            // alone.
            graphics.ScaleTransform(drawnWidth / 100.0f, kRows / 100.0f);
            graphics.DrawImage(&image, MakeRect(0, 0, 100, 100));
        }
        return surface.Finish();
    };
    const QImage byColumns = draw(bmpPath);
    const QImage whole = draw(pngPath);
    // Two blank images would also be equal, so a pixel in the middle has to differ from the white
    // background. Surface row 4 is picture row 2.
    QVERIFY(byColumns.pixel(10 + drawnWidth / 2, 4) != qRgb(255, 255, 255));
    QCOMPARE(byColumns, whole);
}

WORLDPAGE_TEST_MAIN(GraphicsTest)
#include "tst_graphics.moc"
