// What a screen reader learns of the window through Qt's accessibility interfaces: every control's
// role, name and description, the trackbars' ranges, the list's value, the readout as the view's
// description, and the readout reached from the keyboard without a pixel of the view changing.
// The readout stands beside the picture whether the keyboard or the pointer asked for it, and only
// one shows at a time.

#include "GraphicsSession.h"
#include "Pictures.h"
#include "Language.h"
#include "TestMain.h"
#include "ViewScene.h"

#include "Unit1.h"
#include "vcl/Application.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QWidget>

namespace {

// Every tooltip-like window showing: the view's own readout and any tooltip that Qt shows.
QList<QLabel*> ShownHintWindows()
{
    QList<QLabel*> shown;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* label = qobject_cast<QLabel*>(window); label && label->isVisible() && label->windowType() == Qt::ToolTip)
            shown.append(label);
    return shown;
}

// The readout the view placed itself, not a tooltip that Qt put at the pointer.
QLabel* ShownHintWindow()
{
    for (QLabel* label : ShownHintWindows())
        if (!label->inherits("QTipLabel"))
            return label;
    return nullptr;
}

// As Qt does once the pointer has rested at a point of the widget.
void RestPointer(QWidget* widget, QPoint at)
{
    QHelpEvent rest(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &rest);
    QCoreApplication::processEvents();
}

void LeaveWithPointer(QWidget* widget)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
    QCoreApplication::processEvents();
}

QString ShownHint()
{
    const QLabel* window = ShownHintWindow();
    return window ? window->text() : QString();
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyControlHasARoleANameAndADescription_data();
    void everyControlHasARoleANameAndADescription();
    void theTrackbarsTellTheirRanges();
    void theListTellsTheChosenScaleAsItsValue();
    void theViewsDescriptionFollowsTheReadout();
    void theViewTakesTheFocusAfterTheListAndShowsTheReadout();
    void theFocusLeavesTheViewsPixelsAlone();
    void theReadoutStandsBesideThePicture_data();
    void theReadoutStandsBesideThePicture();
    void oneReadoutShowsAtATime_data();
    void oneReadoutShowsAtATime();

private:
    QWidget* Widget(const QString& control) const;

    GraphicsSession m_session;
    TMyPanel* m_view { nullptr };
};

void AccessibilityTest::initTestCase()
{
    pictures::WriteSolid(pictures::PicturePath(), 7, 5, pictures::FixtureColor());
}

void AccessibilityTest::init()
{
    m_view = scene::OpenMainWindow();
    QVERIFY(m_view);
}

void AccessibilityTest::cleanup()
{
    scene::CloseMainWindow();
}

QWidget* AccessibilityTest::Widget(const QString& control) const
{
    if (control == "window")
        return Form1->Handle();
    if (control == "view")
        return m_view->Handle();
    if (control == "TrackBar1")
        return Form1->TrackBar1->Handle();
    if (control == "TrackBar2")
        return Form1->TrackBar2->Handle();
    return Form1->ComboBox1->Handle();
}

void AccessibilityTest::everyControlHasARoleANameAndADescription_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");

    QTest::newRow("window") << "window" << QAccessible::Window << "GDI+  ワールド座標系の座標値に変換" << "";
    QTest::newRow("first trackbar") << "TrackBar1" << QAccessible::Slider << "絵の横方向のオフセット X (ピクセル)"
                                    << "絵を左右に動かします。-250 から 250 ピクセルまで。";
    QTest::newRow("second trackbar") << "TrackBar2" << QAccessible::Slider << "絵の縦方向のオフセット Y (ピクセル)"
                                     << "絵を上下に動かします。-150 から 150 ピクセルまで。";
    QTest::newRow("list") << "ComboBox1" << QAccessible::ComboBox << "絵のスケール S" << "絵を拡大または縮小します。0.2 から 3.0 まで。";
    // The view's description is the readout itself, checked below.
    QTest::newRow("view") << "view" << QAccessible::Graphic << "ワールド座標からページ座標への変換" << "readout";
}

void AccessibilityTest::everyControlHasARoleANameAndADescription()
{
    QFETCH(QString, control);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    QFETCH(QString, description);
    name = InUserLanguage(name);
    description = InUserLanguage(description);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Widget(control));
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), role);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    if (description == "readout")
        description = QString::fromStdString(m_view->Hint());
    QCOMPARE(accessible->text(QAccessible::Description), description);
}

void AccessibilityTest::theTrackbarsTellTheirRanges()
{
    const struct {
        TTrackBar* trackBar;
        int minimum, maximum;
    } trackBars[] = { { Form1->TrackBar1, -250, 250 }, { Form1->TrackBar2, -150, 150 } };
    for (const auto& [trackBar, minimum, maximum] : trackBars) {
        QAccessibleValueInterface* value = QAccessible::queryAccessibleInterface(trackBar->Handle())->valueInterface();
        QVERIFY(value);
        QCOMPARE(value->minimumValue().toInt(), minimum);
        QCOMPARE(value->maximumValue().toInt(), maximum);
        QCOMPARE(value->currentValue().toInt(), 0);
        trackBar->SetPosition(maximum);
        QCOMPARE(value->currentValue().toInt(), maximum);
    }
}

void AccessibilityTest::theListTellsTheChosenScaleAsItsValue()
{
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(Form1->ComboBox1->Handle());
    QCOMPARE(list->text(QAccessible::Value), QString("1.0"));
    Form1->ComboBox1->SetItemIndex(6);
    QCOMPARE(list->text(QAccessible::Value), QString("3.0"));
    QCOMPARE(list->text(QAccessible::Name), InUserLanguage(QString::fromUtf8("絵のスケール S")));
    // The items that drop down are its child, as a screen reader walks them.
    QCOMPARE(list->childCount(), 1);
    QCOMPARE(list->child(0)->object(), static_cast<QObject*>(static_cast<QComboBox*>(Form1->ComboBox1->Handle())->view()));
    QVERIFY(list->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
}

// That it changed is announced too, which only a running accessibility bridge passes on: the test
// over AT-SPI listens for it.
void AccessibilityTest::theViewsDescriptionFollowsTheReadout()
{
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(m_view->Handle());
    Form1->TrackBar1->SetPosition(30);
    scene::RenderView(m_view);
    QCOMPARE(view->text(QAccessible::Description), QString::fromStdString(m_view->Hint()));
    QVERIFY(view->text(QAccessible::Description).contains(QString::fromUtf8("(100, 100) → (130, 100)")));
}

void AccessibilityTest::theViewTakesTheFocusAfterTheListAndShowsTheReadout()
{
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowActive(Form1->Handle()));
    scene::RenderView(m_view);
    Form1->TrackBar1->Handle()->setFocus(Qt::TabFocusReason);
    QWidget* const order[] = { Form1->TrackBar2->Handle(), Form1->ComboBox1->Handle(), m_view->Handle() };
    for (QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    QVERIFY(m_view->Focused());
    QCOMPARE(ShownHint(), QString::fromStdString(m_view->Hint()));
    QVERIFY(QAccessible::queryAccessibleInterface(m_view->Handle())->state().focusable);

    // On around the ring, and the readout goes with the focus.
    QTest::keyClick(m_view->Handle(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Form1->TrackBar1->Handle());
    QCOMPARE(ShownHint(), QString());
}

void AccessibilityTest::theFocusLeavesTheViewsPixelsAlone()
{
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowActive(Form1->Handle()));
    Form1->TrackBar1->SetPosition(40);
    const QImage unfocused = scene::RenderView(m_view);
    m_view->Handle()->setFocus(Qt::TabFocusReason);
    QVERIFY(!ShownHint().isEmpty());
    const QImage focused = scene::RenderView(m_view);
    QCOMPARE(focused, unfocused);
    const QString difference = scene::Compare(focused, scene::ForView(40.0f, 0.0f, 1.0f, pictures::FixtureColor().rgb()));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void AccessibilityTest::theReadoutStandsBesideThePicture_data()
{
    QTest::addColumn<QPoint>("windowAt");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("side");
    QTest::addColumn<bool>("byPointer");

    struct Row {
        const char* name;
        QPoint windowAt;
        int x, y, item;
        const char* side;
    };
    const Row rows[] = {
        { "picture at the left", QPoint(40, 40), 0, 0, 2, "right" },
        { "picture at the right, window at the screen's right edge", QPoint(440, 40), 230, 0, 2, "below" },
        { "picture at the right, window at the screen's bottom right", QPoint(440, 470), 230, 150, 2, "left" },
        { "picture at the bottom of the view", QPoint(40, 40), 20, 140, 2, "right" },
        { "smallest, in the middle", QPoint(40, 40), 120, 80, 0, "right" },
        { "enlarged, partly outside the view", QPoint(40, 40), -100, -50, 6, "right" },
        { "enlarged, window at the screen's bottom right", QPoint(440, 470), 0, 0, 6, "" },
    };
    for (const bool byPointer : { false, true })
        for (const Row& row : rows)
            QTest::addRow("%s, %s", byPointer ? "pointer" : "keyboard", row.name)
                << row.windowAt << row.x << row.y << row.item << row.side << byPointer;
}

// Never over the part of the picture that the view shows, and always on the screen.
void AccessibilityTest::theReadoutStandsBesideThePicture()
{
    QFETCH(QPoint, windowAt);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, item);
    QFETCH(QString, side);
    QFETCH(bool, byPointer);
    Form1->Show();
    Form1->Handle()->move(windowAt);
    QVERIFY(QTest::qWaitForWindowActive(Form1->Handle()));
    Form1->TrackBar1->SetPosition(x);
    Form1->TrackBar2->SetPosition(y);
    Form1->ComboBox1->SetItemIndex(item);
    Form1->ComboBox1Change(Form1->ComboBox1);
    scene::RenderView(m_view);
    QWidget* view = m_view->Handle();
    const float scale = m_view->Scale();
    // The pointer rests on the picture where the view shows it.
    const QRect onView = QRect(QPoint(x, y), QSize(qRound(100 * scale), qRound(100 * scale))) & view->rect();
    if (byPointer)
        RestPointer(view, onView.center());
    else
        view->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();

    QCOMPARE(ShownHintWindows().size(), 1);
    const QLabel* readout = ShownHintWindow();
    QVERIFY(readout);
    const QRect picture = QRect(view->mapToGlobal(QPoint(x, y)), QSize(qRound(100 * scale), qRound(100 * scale)))
        & QRect(view->mapToGlobal(QPoint(0, 0)), view->size());
    // Its outer rectangle: a platform may count a frame around even a tooltip's window.
    const QRect placed = readout->frameGeometry();
    const QString where = QString("readout at %1,%2 %3x%4, picture shown at %5,%6 %7x%8")
                              .arg(placed.x()).arg(placed.y()).arg(placed.width()).arg(placed.height())
                              .arg(picture.x()).arg(picture.y()).arg(picture.width()).arg(picture.height());
    QVERIFY2(!placed.intersects(picture), qPrintable(where));
    QVERIFY2(readout->screen()->geometry().contains(placed), qPrintable(where));
    if (side == "right")
        QVERIFY2(placed.left() > picture.right(), qPrintable(where));
    else if (side == "below")
        QVERIFY2(placed.top() > picture.bottom(), qPrintable(where));
    else if (side == "left")
        QVERIFY2(placed.right() < picture.left(), qPrintable(where));

    // It follows the picture as it moves.
    Form1->TrackBar2->SetPosition(y + 10);
    scene::RenderView(m_view);
    QVERIFY(!ShownHintWindow()->frameGeometry().intersects(picture.translated(0, 10) & QRect(view->mapToGlobal(QPoint(0, 0)), view->size())));
}

void AccessibilityTest::oneReadoutShowsAtATime_data()
{
    QTest::addColumn<bool>("keyboardFirst");
    QTest::newRow("keyboard, then pointer") << true;
    QTest::newRow("pointer, then keyboard") << false;
}

// The later asks for the readout already showing; the keyboard's stays when the pointer leaves,
// and the pointer's goes with it.
void AccessibilityTest::oneReadoutShowsAtATime()
{
    QFETCH(bool, keyboardFirst);
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowActive(Form1->Handle()));
    scene::RenderView(m_view);
    QWidget* view = m_view->Handle();
    const auto byKeyboard = [&] { view->setFocus(Qt::TabFocusReason); QCoreApplication::processEvents(); };
    const auto byPointer = [&] { RestPointer(view, QPoint(50, 50)); };

    if (keyboardFirst) {
        byKeyboard();
        byPointer();
    } else {
        byPointer();
        QCOMPARE(ShownHintWindows().size(), 1);
        LeaveWithPointer(view);
        QCOMPARE(ShownHintWindows().size(), 0);
        byPointer();
        byKeyboard();
    }
    QCOMPARE(ShownHintWindows().size(), 1);
    QCOMPARE(ShownHint(), QString::fromStdString(m_view->Hint()));
    LeaveWithPointer(view);
    QCOMPARE(ShownHintWindows().size(), 1);
    Form1->TrackBar1->Handle()->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    QCOMPARE(ShownHintWindows().size(), 0);
}

WORLDPAGE_TEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
