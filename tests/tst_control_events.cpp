// The controls driven as a user drives them: keys and the mouse on the trackbars and the list move
// and scale the picture, in every locale; a list text that is not a number is reported once.

#include "GraphicsSession.h"
#include "MessageBoxWatch.h"
#include "PaintCounter.h"
#include "Pictures.h"
#include "LoopRounds.h"
#include "TestMain.h"
#include "ViewScene.h"

#include "Unit1.h"
#include "rtl/FormatSettings.h"
#include "vcl/Application.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFileInfo>
#include <QMessageBox>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>

#include <cstdlib>

namespace {

// A name missing from the map gives Key_unknown, so a misspelt key in a data row presses no listed
// key and shows up as a wrong position or scale, not as a crash.
Qt::Key KeyNamed(const QString& name)
{
    static const QMap<QString, Qt::Key> keys {
        { "Right", Qt::Key_Right }, { "Left", Qt::Key_Left }, { "Up", Qt::Key_Up }, { "Down", Qt::Key_Down },
        { "PageUp", Qt::Key_PageUp }, { "PageDown", Qt::Key_PageDown }, { "Home", Qt::Key_Home }, { "End", Qt::Key_End },
    };
    return keys.value(name, Qt::Key_unknown);
}

} // namespace

// Qt Test runs init and cleanup around each test function and each data row, so every row starts
// from a newly opened window: both trackbars at 0 and the list on item 2, scale 1.0.
class ControlEventsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keysMoveThePicture_data();
    void keysMoveThePicture();
    void draggingToTheRightEndPutsThePictureAt250();
    void listKeysScaleThePicture_data();
    void listKeysScaleThePicture();
    void aMousePickScalesThePicture();
    void threeThenOneReturnsToTheStartUpPicture();
    void repickingTheSelectedItemRepaintsNothing();
    void everyPickSetsItsScaleWhereTheSeparatorIsAComma();
    void theUsersLocaleIsTakenAtStartUp();
    void anItemThatIsNotANumberIsReportedOnce();

private:
    // Empty when the view holds the given state and paints it; otherwise a text for QVERIFY2 to
    // print.
    QString Difference(float x, float y, float scale);
    void PickInPopup(int index);

    GraphicsSession m_session;
    // These four are set again by init for each test and row; don't keep a copy of them across
    // tests.
    TMyPanel* m_view { nullptr };
    QSlider* m_horizontal { nullptr };
    QSlider* m_vertical { nullptr };
    QComboBox* m_list { nullptr };
};

void ControlEventsTest::initTestCase()
{
    // Written once for the whole run, before the first window opens. Its colour is what Difference
    // expects inside the outline.
    pictures::WriteSolid(pictures::PicturePath(), 7, 5, pictures::FixtureColor());
}

void ControlEventsTest::init()
{
    m_view = scene::OpenMainWindow();
    QVERIFY(m_view);
    m_horizontal = qobject_cast<QSlider*>(Form1->TrackBar1->Handle());
    m_vertical = qobject_cast<QSlider*>(Form1->TrackBar2->Handle());
    m_list = qobject_cast<QComboBox*>(Form1->ComboBox1->Handle());
    // qobject_cast gives null when a control's handle is another kind of widget, so this stops the
    // test before a null slider or list is used.
    QVERIFY(m_horizontal && m_vertical && m_list);
    Form1->Show();
    // The tests send keys and open the list's popup, which need a window that is on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(Form1->Handle()));
}

void ControlEventsTest::cleanup()
{
    // FormatSettings is global, and one test puts a comma in it. Reset here, not at the end of
    // that test, because cleanup also runs after a failed check has returned early.
    FormatSettings = TFormatSettings::Create();
    scene::CloseMainWindow();
}

QString ControlEventsTest::Difference(float x, float y, float scale)
{
    // The state is compared before the image, so a failure tells a control that did not reach the
    // view from a view that painted wrongly. The floats are compared exactly: positions are whole
    // numbers, and a scale must be the same float as its literal, such as 0.2f.
    if (m_view->XLocation() != x || m_view->YLocation() != y || m_view->Scale() != scale)
        return QString("the view holds (%1, %2, %3), expected (%4, %5, %6)")
            .arg(m_view->XLocation()).arg(m_view->YLocation()).arg(m_view->Scale())
            .arg(x).arg(y).arg(scale);
    return scene::Compare(scene::RenderView(m_view), scene::ForView(x, y, scale, pictures::FixtureColor().rgb()));
}

void ControlEventsTest::keysMoveThePicture_data()
{
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("position");

    QTest::newRow("right three times") << true << QStringList { "Right", "Right", "Right" } << 3;
    QTest::newRow("left once") << true << QStringList { "Left" } << -1;
    // PageUp raises the value and PageDown lowers it, by a page of 2: one PageUp from 0 gives 2,
    // two PageDowns give -4.
    QTest::newRow("page up: one page") << true << QStringList { "PageUp" } << 2;
    QTest::newRow("page down twice") << true << QStringList { "PageDown", "PageDown" } << -4;
    QTest::newRow("end: the right end") << true << QStringList { "End" } << 250;
    QTest::newRow("home: the left end") << true << QStringList { "Home" } << -250;
    // End reaches 250, the maximum, and Right would make it 251; the slider must hold at 250.
    QTest::newRow("past the end stays there") << true << QStringList { "End", "Right" } << 250;
    QTest::newRow("down the second trackbar") << false << QStringList { "Right", "Right" } << 2;
    QTest::newRow("second trackbar to its end") << false << QStringList { "End" } << 150;
    QTest::newRow("second trackbar to its start") << false << QStringList { "Home" } << -150;
}

void ControlEventsTest::keysMoveThePicture()
{
    QFETCH(bool, horizontal);
    QFETCH(QStringList, keys);
    QFETCH(int, position);
    QSlider* slider = horizontal ? m_horizontal : m_vertical;
    slider->setFocus();
    for (const QString& key : keys)
        QTest::keyClick(slider, KeyNamed(key));
    QCOMPARE(slider->value(), position);
    // The trackbar that was not touched must leave its axis at 0: the row that sends End to the
    // second trackbar expects (0, 150).
    const float x = horizontal ? float(position) : 0.0f;
    const float y = horizontal ? 0.0f : float(position);
    const QString difference = Difference(x, y, 1.0f);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void ControlEventsTest::draggingToTheRightEndPutsThePictureAt250()
{
    // QSlider's own initStyleOption is protected, so the option is filled by hand with the range
    // and position that the style needs to place the handle.
    QStyleOptionSlider option;
    option.initFrom(m_horizontal);
    option.orientation = Qt::Horizontal;
    option.minimum = m_horizontal->minimum();
    option.maximum = m_horizontal->maximum();
    option.sliderPosition = m_horizontal->sliderPosition();
    option.sliderValue = m_horizontal->value();
    const QRect handle = m_horizontal->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, m_horizontal);
    // The press has to land on the handle: on the groove it would page or jump, depending on the
    // style, and no drag would begin.
    QTest::mousePress(m_horizontal, Qt::LeftButton, {}, handle.center());
    // Qt Test's moves carry no buttons, so the drag is sent as the window system would send it.
    const QPoint end(m_horizontal->width() + 50, handle.center().y());
    // A move names no button that caused it, but lists the left one as held, which is what makes
    // the slider treat it as a drag. The end point is 50 pixels beyond the widget, so the value is
    // clamped to the maximum.
    QMouseEvent move(QEvent::MouseMove, end, m_horizontal->mapToGlobal(end), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_horizontal, &move);
    QTest::mouseRelease(m_horizontal, Qt::LeftButton, {}, end);

    QCOMPARE(m_horizontal->value(), 250);
    const QString difference = Difference(250.0f, 0.0f, 1.0f);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // The picture's left edge, and the outline on it, stand at page x 250.
    const QImage rendered = scene::RenderView(m_view);
    // Three neighbouring columns pin the edge: 249 is still white, 250 is the black outline, 251
    // is already the picture.
    QCOMPARE(rendered.pixel(250, 0), qRgb(0, 0, 0));
    QCOMPARE(rendered.pixel(251, 40), pictures::FixtureColor().rgb());
    QCOMPARE(rendered.pixel(249, 40), qRgb(255, 255, 255));
}

void ControlEventsTest::listKeysScaleThePicture_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<float>("scale");

    QTest::newRow("down: 1.5") << QStringList { "Down" } << 1.5f;
    // The list runs 0.2, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0 and starts on 1.0, so two steps up reach 0.2
    // and three steps down reach 2.5.
    QTest::newRow("up twice: 0.2") << QStringList { "Up", "Up" } << 0.2f;
    QTest::newRow("end: 3.0") << QStringList { "End" } << 3.0f;
    QTest::newRow("home: 0.2") << QStringList { "Home" } << 0.2f;
    QTest::newRow("down three times: 2.5") << QStringList { "Down", "Down", "Down" } << 2.5f;
}

void ControlEventsTest::listKeysScaleThePicture()
{
    QFETCH(QStringList, keys);
    QFETCH(float, scale);
    m_list->setFocus();
    // The popup stays closed, so each key changes the selection at once and the view passes
    // through the scales between; the last one is checked.
    for (const QString& key : keys)
        QTest::keyClick(m_list, KeyNamed(key));
    const QString difference = Difference(0.0f, 0.0f, scale);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// Picks an item by its index from 0, with a real click in the open popup. A wait that times out
// returns from this function alone, so the callers check the resulting scale themselves.
void ControlEventsTest::PickInPopup(int index)
{
    m_list->showPopup();
    QAbstractItemView* popup = m_list->view();
    QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), 20000);
    // visualRect is in the viewport's coordinates, so the click goes to the viewport and not to
    // the view around it.
    const QRect item = popup->visualRect(popup->model()->index(index, 0));
    QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, item.center());
    // Waits for the popup to close so that a following pick starts from a closed list.
    QTRY_VERIFY_WITH_TIMEOUT(!popup->isVisible(), 20000);
}

void ControlEventsTest::aMousePickScalesThePicture()
{
    PickInPopup(5);
    QCOMPARE(m_list->currentText(), QString("2.5"));
    const QString difference = Difference(0.0f, 0.0f, 2.5f);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void ControlEventsTest::threeThenOneReturnsToTheStartUpPicture()
{
    PickInPopup(6);
    // Without this check the test would also pass if neither pick did anything, since it ends in
    // the state it started from.
    QCOMPARE(m_view->Scale(), 3.0f);
    PickInPopup(2);
    const QString difference = Difference(0.0f, 0.0f, 1.0f);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void ControlEventsTest::repickingTheSelectedItemRepaintsNothing()
{
    PaintCounter counter;
    m_view->Handle()->installEventFilter(&counter);
    m_view->Invalidate();
    // Shows first that the counter does see the view's paints; otherwise the zero at the end would
    // prove nothing. Paints still pending are then let through before the count is reset.
    QTRY_VERIFY_WITH_TIMEOUT(counter.paints > 0, 20000);
    QVERIFY(rounds::AwaitRepaint(Form1->Handle()));
    counter.paints = 0;

    // Item 2, scale 1.0, is already selected when the window opens.
    PickInPopup(2);
    QVERIFY(rounds::AwaitRepaint(Form1->Handle()));
    QCOMPARE(m_view->Scale(), 1.0f);
    QCOMPARE(counter.paints, 0);
}

void ControlEventsTest::everyPickSetsItsScaleWhereTheSeparatorIsAComma()
{
    // Set after the window has opened, so the picks themselves are converted under the comma.
    FormatSettings.DecimalSeparator = ',';
    MessageBoxWatch boxes;
    const float scales[] = { 0.2f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f };
    for (int index = 0; index < 7; ++index) {
        // From the starting item 2 the picks go 0, 1, 2 and on to 6, so each one changes the
        // selection and none can pass on a scale left from before.
        PickInPopup(index);
        QCOMPARE(m_view->Scale(), scales[index]);
    }
    QVERIFY(rounds::AwaitRepaint(Form1->Handle()));
    QCOMPARE(boxes.seen.size(), std::size_t { 0 });
}

void ControlEventsTest::theUsersLocaleIsTakenAtStartUp()
{
    // The locale for numbers, as the C library picks it.
    QByteArray locale;
    // The first variable that is not empty wins: with LC_ALL empty, LC_NUMERIC=de_DE.UTF-8 and
    // LANG=en_US.UTF-8, the result is de_DE.UTF-8.
    for (const char* name : { "LC_ALL", "LC_NUMERIC", "LANG" })
        if (locale.isEmpty())
            locale = qgetenv(name);
    if (!locale.startsWith("de_"))
        QSKIP("run with LC_NUMERIC=de_DE.UTF-8 to check the locale taken from the environment");
    QCOMPARE(FormatSettings.DecimalSeparator, ',');
    MessageBoxWatch boxes;
    m_list->setFocus();
    QTest::keyClick(m_list, Qt::Key_End);
    QCOMPARE(m_view->Scale(), 3.0f);
    QCOMPARE(boxes.seen.size(), std::size_t { 0 });
}

void ControlEventsTest::anItemThatIsNotANumberIsReportedOnce()
{
    // Added at the end of the list, so that the End key lands on it.
    Form1->ComboBox1->Items()->Add("abc");
    MessageBoxWatch boxes;
    m_list->setFocus();
    QTest::keyClick(m_list, Qt::Key_End);

    QTRY_COMPARE_WITH_TIMEOUT(boxes.seen.size(), std::size_t { 1 }, 20000);
    // The wait above ends at the first box; this gives a second one the chance to appear before
    // the count is compared again.
    QVERIFY(rounds::AwaitRepaint(Form1->Handle()));
    QCOMPARE(boxes.seen.size(), std::size_t { 1 });
    const MessageBoxWatch::Seen& box = boxes.seen.front();
    QCOMPARE(box.text, QString::fromUtf8("'abc' は浮動小数点数ではありません."));
    // The executable's name (lower case, no dot) is the title as it stands.
    QCOMPARE(box.title, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The failed conversion leaves the view at its old scale, while the list keeps showing the
    // item that was picked.
    QCOMPARE(m_view->Scale(), 1.0f);
    QCOMPARE(m_list->currentText(), QString("abc"));

    // The program goes on.
    m_horizontal->setFocus();
    QTest::keyClick(m_horizontal, Qt::Key_Right);
    QCOMPARE(m_view->XLocation(), 1.0f);
}

WORLDPAGE_TEST_MAIN(ControlEventsTest)
#include "tst_control_events.moc"
