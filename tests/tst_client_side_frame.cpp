// The frame that a window draws itself where the window system draws none: only the buttons its
// flags allow, the title whole or elided, never cut, and a close box that closes the window.

#include "TestMain.h"

#include "vcl/ClientSideFrame.h"

#include <QWidget>

using Button = ClientSideFrame::Button;
Q_DECLARE_METATYPE(Qt::WindowFlags)

namespace {

constexpr Qt::WindowFlags kTitled = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// Whether any pixel of the rectangle differs from the frame's face, sampled at its top-left corner.
bool Drawn(const QImage& image, const QRect& rect)
{
    const QRgb face = image.pixel(rect.topLeft());
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.pixel(x, y) != face)
                return true;
    return false;
}

} // namespace

class ClientSideFrameTest : public QObject {
    Q_OBJECT

private slots:
    void showsOnlyTheButtonsTheFlagsAllow_data();
    void showsOnlyTheButtonsTheFlagsAllow();
    void theTitleIsWholeOrElided_data();
    void theTitleIsWholeOrElided();
    void theCloseBoxClosesOnlyWhenReleasedOverIt();
    void theClientAreaIsInsideTheFrame();
    void theCloseBoxLightsUnderThePointerAndSinksWhenPressed();
};

void ClientSideFrameTest::showsOnlyTheButtonsTheFlagsAllow_data()
{
    QTest::addColumn<Qt::WindowFlags>("flags");
    QTest::addColumn<bool>("minimize");
    QTest::addColumn<bool>("maximize");
    QTest::addColumn<bool>("close");

    const Qt::WindowFlags closable = kTitled | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    QTest::newRow("close box only") << closable << false << false << true;
    QTest::newRow("close and minimize") << (closable | Qt::WindowMinimizeButtonHint) << true << false << true;
    QTest::newRow("all three") << (closable | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint) << true << true << true;
    QTest::newRow("none") << kTitled << false << false << false;
}

void ClientSideFrameTest::showsOnlyTheButtonsTheFlagsAllow()
{
    QFETCH(Qt::WindowFlags, flags);
    QFETCH(bool, minimize);
    QFETCH(bool, maximize);
    QFETCH(bool, close);
    QWidget window(nullptr, flags);
    window.resize(354, 360);
    window.setWindowTitle("GDI+");
    const ClientSideFrame frame(&window);
    const QImage drawn = window.grab().toImage();

    const std::pair<Button, bool> buttons[] = { { Button::Minimize, minimize }, { Button::Maximize, maximize }, { Button::Close, close } };
    for (const auto& [button, shown] : buttons) {
        const QRect place = frame.ButtonRect(button);
        QCOMPARE(!place.isEmpty(), shown);
        if (shown) {
            QVERIFY(frame.Margins().top() >= place.bottom());
            QVERIFY2(Drawn(drawn, place), "a shown button has its glyph");
        }
    }
    // Between the title and the buttons, nothing: no button that the flags leave out.
    int buttonsLeft = window.width() - frame.Margins().right();
    for (const auto& [button, shown] : buttons)
        if (shown)
            buttonsLeft = std::min(buttonsLeft, frame.ButtonRect(button).left());
    const int titleRight = frame.Margins().left() + frame.Margins().top() + window.fontMetrics().horizontalAdvance(frame.ShownTitle());
    QVERIFY(!Drawn(drawn, QRect(QPoint(titleRight + 2, 3), QPoint(buttonsLeft - 2, frame.Margins().top() - 3))));
}

void ClientSideFrameTest::theTitleIsWholeOrElided_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("whole");

    QTest::newRow("room enough") << 354 << true;
    QTest::newRow("narrow") << 160 << false;
    QTest::newRow("no room at all") << 40 << false;
}

void ClientSideFrameTest::theTitleIsWholeOrElided()
{
    QFETCH(int, width);
    QFETCH(bool, whole);
    const QString title = QString::fromUtf8("GDI+  ワールド座標系の座標値に変換");
    QWidget window(nullptr, kTitled | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    window.resize(width, 200);
    window.setWindowTitle(title);
    const ClientSideFrame frame(&window);

    const QString shown = frame.ShownTitle();
    if (whole) {
        QCOMPARE(shown, title);
        return;
    }
    // Cut at a character, with the ellipsis for the rest, and within the space for it.
    QVERIFY2(shown.isEmpty() || (shown.endsWith(QChar(0x2026)) && title.startsWith(shown.chopped(1))), qPrintable(shown));
    const int space = frame.ButtonRect(Button::Close).left() - frame.Margins().left() - frame.Margins().top();
    QVERIFY(window.fontMetrics().horizontalAdvance(shown) <= std::max(0, space));
}

void ClientSideFrameTest::theCloseBoxClosesOnlyWhenReleasedOverIt()
{
    QWidget window(nullptr, kTitled | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    window.resize(354, 360);
    const ClientSideFrame frame(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint close = frame.ButtonRect(Button::Close).center();

    // Pressed, then the pointer taken away before the release: nothing.
    QTest::mousePress(&window, Qt::LeftButton, {}, close);
    QTest::mouseRelease(&window, Qt::LeftButton, {}, close - QPoint(60, 0));
    QVERIFY(window.isVisible());
    QTest::mouseClick(&window, Qt::LeftButton, {}, close);
    QVERIFY(!window.isVisible());
}

void ClientSideFrameTest::theClientAreaIsInsideTheFrame()
{
    QWidget window(nullptr, kTitled);
    window.setWindowTitle("Frame");
    window.resize(300, 200);
    const ClientSideFrame frame(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage drawn = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QMargins margins = frame.Margins();
    const QRect client = window.rect().marginsRemoved(margins);
    // The frame leaves the client area to the window: all of it in the window's background.
    const QRgb background = window.palette().color(QPalette::Window).rgb();
    for (int y = client.top(); y <= client.bottom(); ++y)
        for (int x = client.left(); x <= client.right(); ++x)
            QVERIFY2(drawn.pixel(x, y) == background, qPrintable(QString("frame drawn into the client area at %1, %2").arg(x).arg(y)));
    // Around it, each margin holds the frame: the borders and the title bar with the title.
    const QRgb border = drawn.pixel(0, window.height() / 2);
    QVERIFY(border != background);
    QCOMPARE(drawn.pixel(window.width() - 1, window.height() / 2), border);
    QCOMPARE(drawn.pixel(window.width() / 2, window.height() - 1), border);
    QVERIFY(Drawn(drawn, QRect(margins.left(), 0, window.fontMetrics().horizontalAdvance("Frame") + margins.top(), margins.top())));
}

// Three looks, as desktop frames have: at rest, with the pointer over it, and pressed; the cross
// shows in all three, and the box goes back to rest when the pointer leaves.
void ClientSideFrameTest::theCloseBoxLightsUnderThePointerAndSinksWhenPressed()
{
    QWidget window(nullptr, kTitled | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    window.resize(354, 360);
    const ClientSideFrame frame(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect box = frame.ButtonRect(Button::Close);
    const auto look = [&] { return window.grab(box).toImage().convertToFormat(QImage::Format_RGB32); };
    // The box's face, away from the cross, and whether the cross is there.
    const auto faceOf = [](const QImage& image) { return image.pixel(3, image.height() / 2); };
    const auto crossed = [](const QImage& image) { return image.pixel(image.width() / 2, image.height() / 2) != image.pixel(3, image.height() / 2); };

    const QImage resting = look();
    QTest::mouseMove(&window, box.center());
    const QImage lit = look();
    QTest::mousePress(&window, Qt::LeftButton, {}, box.center());
    const QImage sunk = look();
    QTest::mouseMove(&window, box.center() + QPoint(0, 1));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(box.left() - 30, box.center().y()));
    QTest::mouseMove(&window, QPoint(box.left() - 30, box.center().y()));
    const QImage leftAgain = look();

    QVERIFY(crossed(resting) && crossed(lit) && crossed(sunk));
    QVERIFY2(faceOf(lit) != faceOf(resting), "the box does not light under the pointer");
    QVERIFY2(faceOf(sunk) != faceOf(lit) && faceOf(sunk) != faceOf(resting), "the pressed box looks as another");
    QCOMPARE(leftAgain, resting);
    QVERIFY(window.isVisible());
}

WORLDPAGE_TEST_MAIN(ClientSideFrameTest)
#include "tst_client_side_frame.moc"
