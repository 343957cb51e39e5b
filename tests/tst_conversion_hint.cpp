// The view's tooltip: the world transform, the corners as the last paint converted them, and the
// pointer in page and world coordinates, checked against values worked out by hand. The view's
// pixels are the same with the tooltip showing and without it.

#include "GraphicsSession.h"
#include "Language.h"
#include "Pictures.h"
#include "TestMain.h"
#include "ViewScene.h"

#include "ConversionHint.h"
#include "Unit1.h"
#include "vcl/Application.h"

#include "EncodedPictures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QToolTip>

#include <algorithm>

// The readout's last line for the fixture picture.
#define FIXTURE_LINE "絵: 503.bmp (7 × 5 ピクセル, BMP)"

// Checks the readout that a view offers as its tooltip, by driving the main window's controls and
// pointer and comparing the text line by line. Qt Test runs init and cleanup around each test and
// each data row, so every case starts from a fresh picture and a fresh window. Most cases go the
// same way: set the trackbars and the scale, paint, then read the text through Hint. The paint
// matters, because control changes reach the readout only with it, while pointer moves reach it at
// once. Expected texts pass through InUserLanguage before they are compared with the view's own;
// the coordinate formatting and the failure reasons are also tested without a paint.
class ConversionHintTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formatsCoordinates_data();
    void formatsCoordinates();
    void saysNoneBeforeTheFirstPaint();
    void followsTheControls_data();
    void followsTheControls();
    void changesOnceWithEachPaint();
    void followsThePointer_data();
    void followsThePointer();
    void leavesThePixelsAlone();
    void showsThePointersReadoutOnAnInactiveWindow();
    void namesWhatBecameOfThePicture_data();
    void namesWhatBecameOfThePicture();
    void givesEveryReason_data();
    void givesEveryReason();

private:
    QString Hint() const { return QString::fromStdString(m_view->Hint()); }
    void MovePointer(QPoint at);
    void SetControlsAndPaint(int x, int y, int item);

    GraphicsSession m_session;
    // Set by init for each case and usable until cleanup closes the window; the test does not own
    // it.
    TMyPanel* m_view { nullptr };
};

void ConversionHintTest::initTestCase()
{
}

// A failed check in here makes Qt Test skip the case, so the tests use m_view without checking it
// for null.
void ConversionHintTest::init()
{
    const QString path = pictures::PicturePath();
    // A row of namesWhatBecameOfThePicture may have left a folder or a link at this path, and
    // cleanup leaves the picture where it is. The folder needs the recursive removal; the next
    // line is for a file or a link.
    QDir(path).removeRecursively();
    pictures::Remove(path);
    // Written before the window opens, so that the first paint of any case finds a picture of 7 ×
    // 5 pixels, the size that FIXTURE_LINE names.
    pictures::WriteSolid(path, 7, 5, pictures::FixtureColor());
    m_view = scene::OpenMainWindow();
    QVERIFY(m_view);
}

void ConversionHintTest::cleanup()
{
    // Qt keeps one tooltip for the whole application. One left showing could be taken for the next
    // case's own, as showsThePointersReadoutOnAnInactiveWindow looks at every top-level window.
    QToolTip::hideText();
    scene::CloseMainWindow();
}

// Sends the move straight to the widget, so it has been handled when this returns and Hint can be
// read at once. The position is in the view's own logical pixels, and no button is held.
void ConversionHintTest::MovePointer(QPoint at)
{
    QWidget* widget = m_view->Handle();
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// As the user would: both trackbars moved, an item picked, and the view painted.
void ConversionHintTest::SetControlsAndPaint(int x, int y, int item)
{
    Form1->TrackBar1->SetPosition(x);
    Form1->TrackBar2->SetPosition(y);
    Form1->ComboBox1->SetItemIndex(item);
    // Called by hand after the index is set, to act as a pick in the list does.
    Form1->ComboBox1Change(Form1->ComboBox1);
    // Last, since the readout takes the new offsets and scale from a paint; a comparison made
    // before it would still see the old text.
    scene::RenderView(m_view);
}

void ConversionHintTest::formatsCoordinates_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("whole") << 120.0f << "120";
    QTest::newRow("negative") << -37.0f << "-37";
    QTest::newRow("zero") << 0.0f << "0";
    // A negative zero, and a negative value that rounds to zero as -0.001 does, must both lose
    // their sign.
    QTest::newRow("negative zero") << -0.0f << "0";
    QTest::newRow("tiny negative") << -0.001f << "0";
    QTest::newRow("one decimal") << 1.5f << "1.5";
    QTest::newRow("rounded to two") << 66.666667f << "66.67";
    // The nearest float to 0.2 is about 0.200000003; rounding to two decimals and dropping
    // trailing zeros gives 0.2 again.
    QTest::newRow("single precision of 0.2") << 0.2f << "0.2";
    QTest::newRow("negative, rounded to two") << -21.456f << "-21.46";
    // Rounding comes before trailing zeros are dropped: 2.999 becomes 3.00 and then 3.
    QTest::newRow("rounds up to a whole") << 2.999f << "3";
    QTest::newRow("large") << 1234567.0f << "1234567";
    // A value that is no number shows as the same dash that stands for a corner not converted yet.
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << "-";
}

void ConversionHintTest::formatsCoordinates()
{
    QFETCH(float, value);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(FormatCoordinate(value)), text);
}

// Must read the hint before anything renders the view. The transform already has its start values,
// scale 1 and offset (0, 0), while the corners, the pointer and the picture have only dashes.
void ConversionHintTest::saysNoneBeforeTheFirstPaint()
{
    QCOMPARE(Hint(), InUserLanguage(QString::fromUtf8("ワールド変換: ページ = ワールド × 1 + (0, 0)\n"
                                       "角の変換 (ワールド → ページ):\n"
                                       "  (0, 0) → -\n"
                                       "  (100, 100) → -\n"
                                       "ポインタ: -\n"
                                       "絵: -")));
    QCOMPARE(m_view->Handle()->toolTip(), Hint());
}

void ConversionHintTest::followsTheControls_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    // An index into ComboBox1, not a scale: in these rows 0 stands for 0.2, 2 for 1, 3 for 1.5 and
    // 6 for 3.
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("expected");

    QTest::newRow("start-up") << 0 << 0 << 2
                              << "ワールド変換: ページ = ワールド × 1 + (0, 0)\n角の変換 (ワールド → ページ):\n"
                                 "  (0, 0) → (0, 0)\n  (100, 100) → (100, 100)\nポインタ: -\n" FIXTURE_LINE;
    // Page = world × scale + offset, so the far corner is 100 × 1.5 + 120 = 270 across and 100 ×
    // 1.5 - 37 = 113 down.
    QTest::newRow("moved and enlarged") << 120 << -37 << 3
                                        << "ワールド変換: ページ = ワールド × 1.5 + (120, -37)\n角の変換 (ワールド → ページ):\n"
                                           "  (0, 0) → (120, -37)\n  (100, 100) → (270, 113)\nポインタ: -\n" FIXTURE_LINE;
    // With the smallest scale the 100 units shrink to 20: -250 + 20 = -230 and 150 + 20 = 170.
    QTest::newRow("far corner, smallest") << -250 << 150 << 0
                                          << "ワールド変換: ページ = ワールド × 0.2 + (-250, 150)\n角の変換 (ワールド → ページ):\n"
                                             "  (0, 0) → (-250, 150)\n  (100, 100) → (-230, 170)\nポインタ: -\n" FIXTURE_LINE;
    QTest::newRow("largest") << 3 << 5 << 6
                             << "ワールド変換: ページ = ワールド × 3 + (3, 5)\n角の変換 (ワールド → ページ):\n"
                                "  (0, 0) → (3, 5)\n  (100, 100) → (303, 305)\nポインタ: -\n" FIXTURE_LINE;
}

void ConversionHintTest::followsTheControls()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, item);
    QFETCH(QString, expected);
    SetControlsAndPaint(x, y, item);
    QCOMPARE(Hint(), InUserLanguage(expected));
}

namespace {

// The texts that a widget's tooltip took, one for each change. Screen readers are told of each
// too, but only where the platform has an accessibility bridge (the desktop tests check that).
class TooltipChanges : public QObject {
public:
    explicit TooltipChanges(QWidget* widget)
        : m_widget(widget)
    {
        // QObject's destructor takes the filter off again, so a recorder can live on the stack as
        // long as the widget outlives it.
        widget->installEventFilter(this);
    }

    QList<QString> texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt sends this event after the new text is stored, so toolTip() already returns what the
        // change brought.
        if (watched == m_widget && event->type() == QEvent::ToolTipChange)
            texts << m_widget->toolTip();
        // False lets the event go on to the widget, which behaves as if nobody watched.
        return false;
    }

private:
    QWidget* m_widget;
};

} // namespace

void ConversionHintTest::changesOnceWithEachPaint()
{
    // This paint comes before the recorder is made, so its own change of the text is not counted.
    scene::RenderView(m_view);
    const TooltipChanges changes(m_view->Handle());
    const QString before = Hint();
    Form1->TrackBar1->SetPosition(10);
    // Until the paint the readout stays as the last paint left it: the transform and the corners
    // that it converted go together.
    QCOMPARE(Hint(), before);
    scene::RenderView(m_view);
    const QString after = InUserLanguage(QString::fromUtf8("ワールド変換: ページ = ワールド × 1 + (10, 0)\n角の変換 (ワールド → ページ):\n"
                                                    "  (0, 0) → (10, 0)\n  (100, 100) → (110, 100)\nポインタ: -\n" FIXTURE_LINE));
    QCOMPARE(Hint(), after);
    // It changed once, to the new text, and not first to a mixture of the new transform and
    // the last paint's corners.
    QCOMPARE(changes.texts, QList<QString> { after });
}

void ConversionHintTest::followsThePointer_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("item");
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QString>("line");

    // world = (page - offset) / scale
    QTest::newRow("enlarged twice") << 10 << -20 << 4 << QPoint(30, 40) << "ポインタ: ページ (30, 40) ← ワールド (10, 30)";
    QTest::newRow("thirds") << 0 << 0 << 3 << QPoint(100, 50) << "ポインタ: ページ (100, 50) ← ワールド (66.67, 33.33)";
    QTest::newRow("left of the picture") << 200 << 100 << 2 << QPoint(5, 7) << "ポインタ: ページ (5, 7) ← ワールド (-195, -93)";
    // A small scale enlarges distances in world units: (343 + 250) / 0.2 = 2965 and 250 / 0.2 =
    // 1250.
    QTest::newRow("smallest") << -250 << 0 << 0 << QPoint(343, 250) << "ポインタ: ページ (343, 250) ← ワールド (2965, 1250)";
}

void ConversionHintTest::followsThePointer()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, item);
    QFETCH(QPoint, pointer);
    QFETCH(QString, line);
    SetControlsAndPaint(x, y, item);

    MovePointer(pointer);
    // Counted from the end, the pointer has the last line but one; the picture's line follows it.
    QCOMPARE(Hint().section('\n', -2, -2), InUserLanguage(line));
    // Once the pointer leaves, the dash must return without another paint.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(m_view->Handle(), &leave);
    QCOMPARE(Hint().section('\n', -2, -2), InUserLanguage(QString::fromUtf8("ポインタ: -")));
}

void ConversionHintTest::leavesThePixelsAlone()
{
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1->Handle()));
    Form1->TrackBar1->SetPosition(40);
    // Taken before the pointer moves, so neither the pointer's line nor the tooltip can have
    // affected this image.
    const QImage without = scene::RenderView(m_view);
    MovePointer(QPoint(60, 60));
    // Shown directly instead of waiting for the hover delay. The text is the widget's own tooltip,
    // which the pointer move has just updated.
    QToolTip::showText(m_view->Handle()->mapToGlobal(QPoint(60, 60)), m_view->Handle()->toolTip(), m_view->Handle());
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 20000);
    QCOMPARE(QToolTip::text(), Hint());
    const QImage with = scene::RenderView(m_view);
    QCOMPARE(with, without);
    // Equal images could both be wrong, so one is also checked against the expected drawing at
    // offset 40 and scale 1.
    const QString difference = scene::Compare(with, scene::ForView(40.0f, 0.0f, 1.0f, pictures::FixtureColor().rgb()));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// With another window active, as a learner reads beside the program: the pointer resting on the
// view brings the readout all the same.
void ConversionHintTest::showsThePointersReadoutOnAnInactiveWindow()
{
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1->Handle()));
    QWidget other;
    other.resize(200, 100);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // The case proves something only while the program's window is inactive. By default Qt shows
    // tooltips for active windows alone.
    QVERIFY(!Form1->Handle()->isActiveWindow());
    scene::RenderView(m_view);
    // Looks for any visible top-level window of the tooltip type, whatever its text.
    const auto readoutShown = [] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::any_of(windows.begin(), windows.end(), [](QWidget* window) {
            return window->windowType() == Qt::ToolTip && window->isVisible();
        });
    };
    QVERIFY(!readoutShown());
    // Nothing calls showText here: the tooltip has to come from Qt's own handling of a resting
    // pointer, hence the long timeout.
    QTest::mouseMove(m_view->Handle(), QPoint(60, 60));
    QTRY_VERIFY_WITH_TIMEOUT(readoutShown(), 20000);
}

void ConversionHintTest::namesWhatBecameOfThePicture_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QString>("line");

    QTest::newRow("a BMP") << "bmp" << "絵: 503.bmp (7 × 5 ピクセル, BMP)";
    QTest::newRow("a PNG under the name") << "png" << "絵: 503.bmp (30 × 20 ピクセル, PNG)";
    QTest::newRow("a GIF under the name") << "gif" << "絵: 503.bmp (1 × 1 ピクセル, GIF)";
    QTest::newRow("missing") << "missing" << "絵: 503.bmp は描けません (ファイルがありません)";
    QTest::newRow("a folder in its place") << "folder" << "絵: 503.bmp は描けません (絵として読めるファイルではありません)";
    QTest::newRow("a link to itself") << "loop" << "絵: 503.bmp は描けません (ファイルを読めません)";
    QTest::newRow("text") << "text" << "絵: 503.bmp は描けません (ファイルは絵ではありません)";
    // The header claims 1000000 × 1000000 pixels, which gives the count in the text. This row and
    // the next differ only in the last argument to WritePngHeader.
    QTest::newRow("too large to decode whole") << "huge" << "絵: 503.bmp は描けません (1000000000000 ピクセルあり、このプログラムが使えるメモリに収まりません)";
    QTest::newRow("too large to read by rows") << "huge rows" << "絵: 503.bmp は描けません (1000000000000 ピクセルあり、このプログラムが使えるメモリに収まりません)";
}

// Whatever the picture is, the readout says so, and the view draws the outline alone for it.
void ConversionHintTest::namesWhatBecameOfThePicture()
{
    QFETCH(QString, setUp);
    QFETCH(QString, line);
    const QString path = pictures::PicturePath();
    // Encodes in memory with the format named outright, so that a PNG can be stored under a name
    // that ends in .bmp.
    const auto encode = [](const char* format) {
        QImage picture(30, 20, QImage::Format_RGB32);
        picture.fill(pictures::FixtureColor());
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, format);
        return bytes;
    };
    // The picture from init has to go first, as neither a folder nor a link can be made where a
    // file exists. For the "missing" row this removal is the whole set-up.
    if (setUp != "bmp")
        pictures::Remove(path);
    if (setUp == "png")
        pictures::WriteBytes(path, encode("PNG"));
    else if (setUp == "gif") // Qt writes no GIF: one white pixel
        pictures::WriteBytes(path, QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs="));
    else if (setUp == "folder")
        QVERIFY(QDir().mkpath(path));
    else if (setUp == "loop")
        QVERIFY(QFile::link(path, path));
    else if (setUp == "text")
        pictures::WriteBytes(path, "not a picture\n");
    else if (setUp == "huge" || setUp == "huge rows")
        QVERIFY(encoded::WritePngHeader(path, 1000000, 1000000, setUp == "huge"));

    SetControlsAndPaint(0, 0, 2);
    // The picture's state is the last line of the readout.
    QCOMPARE(Hint().section('\n', -1), InUserLanguage(line));
    QCOMPARE(m_view->Handle()->toolTip(), Hint());
}

void ConversionHintTest::givesEveryReason_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing") << int(FileNotFound) << "ファイルがありません";
    QTest::newRow("not to be read") << int(AccessDenied) << "ファイルを読む権限がありません";
    QTest::newRow("unreadable") << int(Win32Error) << "ファイルを読めません";
    QTest::newRow("not a picture") << int(UnknownImageFormat) << "絵として読めるファイルではありません";
    // No picture size is filled in for these rows, so the general wording is expected here, not
    // the one with a pixel count that the huge pictures get.
    QTest::newRow("too large") << int(OutOfMemory) << "大きすぎて、このプログラムが使えるメモリに収まりません";
    QTest::newRow("changing") << int(ObjectBusy) << "読んでいる間にファイルが変わりました";
    QTest::newRow("storage not answering") << int(Aborted) << "ファイルの保存先が応答しません";
    QTest::newRow("storage too slow") << int(StorageTooSlow) << "ファイルの保存先の応答が遅すぎます";
}

// Fills in a hint by hand and formats it with ConversionHintText, so a result such as storage that
// does not answer needs no such storage.
void ConversionHintTest::givesEveryReason()
{
    QFETCH(int, result);
    QFETCH(QString, reason);
    TConversionHint hint;
    // Assigned first, because the next two lines write through it.
    hint.Picture = TPictureReport {};
    hint.Picture->FileName = "503.bmp";
    hint.Picture->Result = static_cast<Status>(result);
    const QString text = QString::fromStdString(ConversionHintText(hint));
    QCOMPARE(text.section('\n', -1), InUserLanguage("絵: 503.bmp は描けません (" + reason + ")"));
}

WORLDPAGE_TEST_MAIN(ConversionHintTest)
#include "tst_conversion_hint.moc"
