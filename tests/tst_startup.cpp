// The main window as the real start-up builds it from its stored layout: title, size, place on
// the screen, the controls' set-up, and the view under the controls that follows every resize.

#include "GraphicsSession.h"
#include "TestMain.h"
#include "ViewScene.h"

#include "Unit1.h"
#include "vcl/Application.h"

#include <QComboBox>
#include <QFontInfo>
#include <QScreen>
#include <QSlider>

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowIsTitledAndSizedAsStored();
    void theStoredFamilyIsTheInstalledGothic();
    void windowIsCentredOnlyWhenFirstShown();
    void trackbarsSpanTheOffsets_data();
    void trackbarsSpanTheOffsets();
    void listHoldsTheSevenScales();
    void viewSitsUnderTheControls();
    void viewKeepsItsMarginsOnResize_data();
    void viewKeepsItsMarginsOnResize();

private:
    GraphicsSession m_session;
};

void StartupTest::init()
{
    Application->CreateForm(Form1);
    QVERIFY(Form1);
}

void StartupTest::cleanup()
{
    scene::CloseMainWindow();
}

void StartupTest::windowIsTitledAndSizedAsStored()
{
    QWidget* window = Form1->Handle();
    QCOMPARE(window->windowTitle(), QString::fromUtf8("GDI+  ワールド座標系の座標値に変換"));
    QCOMPARE(Form1->ClientWidth(), 354);
    QCOMPARE(Form1->ClientHeight(), 326);
    QCOMPARE(Application->MainForm(), Form1);
    // Only a close box.
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    // The controls take the window's font: 12-pixel characters of the stored family, asked for by
    // its installed stand-in first.
    for (QWidget* control : { Form1->TrackBar1->Handle(), Form1->ComboBox1->Handle() }) {
        QCOMPARE(control->font().families(), QStringList({ "IPAPGothic", QString::fromUtf8("ＭＳ Ｐゴシック") }));
        QCOMPARE(control->font().pixelSize(), 12);
    }
}

void StartupTest::theStoredFamilyIsTheInstalledGothic()
{
    // The stored family stands for the installed Japanese proportional gothic, which the
    // package depends on, and the window's texts are drawn in it.
    const QFont font = Form1->Handle()->font();
    // fontconfig names it in the user's language where the font has a name in it.
    const QString family = QFontInfo(font).family();
    QVERIFY2(family == "IPAPGothic" || family == QString::fromUtf8("IPA Pゴシック"), qPrintable(family));
}

void StartupTest::windowIsCentredOnlyWhenFirstShown()
{
    QWidget* window = Form1->Handle();
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize outer = window->frameGeometry().size();
    const QPoint centred(screen.left() + (screen.width() - outer.width()) / 2,
        screen.top() + (screen.height() - outer.height()) / 2);
    QCOMPARE(window->frameGeometry().topLeft(), centred);

    window->move(17, 23);
    Form1->SetVisible(false);
    Form1->Show();
    QCOMPARE(window->frameGeometry().topLeft(), QPoint(17, 23));
}

void StartupTest::trackbarsSpanTheOffsets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QRect>("bounds");

    QTest::newRow("horizontal offset") << "TrackBar1" << -250 << 250 << QRect(7, 8, 232, 26);
    QTest::newRow("vertical offset") << "TrackBar2" << -150 << 150 << QRect(7, 37, 232, 26);
}

void StartupTest::trackbarsSpanTheOffsets()
{
    QFETCH(QString, name);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(QRect, bounds);
    TTrackBar* trackBar = name == "TrackBar1" ? Form1->TrackBar1 : Form1->TrackBar2;
    QVERIFY(trackBar);
    QCOMPARE(trackBar->Min(), minimum);
    QCOMPARE(trackBar->Max(), maximum);
    QCOMPARE(trackBar->Position(), 0);
    QCOMPARE(trackBar->TickStyle(), tsNone);
    QVERIFY(!trackBar->ShowSelRange());
    auto* slider = qobject_cast<QSlider*>(trackBar->Handle());
    QVERIFY(slider);
    QCOMPARE(slider->orientation(), Qt::Horizontal);
    QCOMPARE(slider->tickPosition(), QSlider::NoTicks);
    QCOMPARE(slider->geometry(), bounds);
}

void StartupTest::listHoldsTheSevenScales()
{
    auto* list = qobject_cast<QComboBox*>(Form1->ComboBox1->Handle());
    QVERIFY(list);
    QVERIFY(!list->isEditable());
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    QCOMPARE(items, (QStringList { "0.2", "0.5", "1.0", "1.5", "2.0", "2.5", "3.0" }));
    QCOMPARE(list->currentIndex(), 2);
    QCOMPARE(list->currentText(), QString("1.0"));
    QCOMPARE(list->geometry(), QRect(250, 8, 93, 20));
}

void StartupTest::viewSitsUnderTheControls()
{
    TMyPanel* view = scene::FindView(Form1);
    QVERIFY(view);
    QCOMPARE(static_cast<TControl*>(view->Parent()), static_cast<TControl*>(Form1));
    QCOMPARE(view->Handle()->geometry(), QRect(5, 70, 344, 251));
    QCOMPARE(view->XLocation(), 0.0f);
    QCOMPARE(view->YLocation(), 0.0f);
    QCOMPARE(view->Scale(), 1.0f);
}

void StartupTest::viewKeepsItsMarginsOnResize_data()
{
    QTest::addColumn<QSize>("clientSize");

    QTest::newRow("larger") << QSize(800, 600);
    QTest::newRow("lower") << QSize(354, 150);
    QTest::newRow("narrower and lower than it may be") << QSize(200, 100);
    QTest::newRow("narrower than the margins") << QSize(8, 60);
    QTest::newRow("back to the stored size") << QSize(354, 326);
}

// The window keeps its controls whole and a strip of the view, however small it is made.
void StartupTest::viewKeepsItsMarginsOnResize()
{
    QFETCH(QSize, clientSize);
    Form1->Show();
    QWidget* window = Form1->Handle();
    window->resize(clientSize);
    QCoreApplication::processEvents();

    // Never narrower than designed, nor lower than the controls and 40 pixels of the view.
    const QSize shown = clientSize.expandedTo(QSize(354, 70 + 40 + 5));
    QCOMPARE(window->size(), shown);
    const QRect view = scene::FindView(Form1)->Handle()->geometry();
    QCOMPARE(view.topLeft(), QPoint(5, 70));
    QCOMPARE(view.width(), shown.width() - 10);
    QCOMPARE(view.height(), shown.height() - 75);
    for (const QWidget* control : { Form1->TrackBar1->Handle(), Form1->TrackBar2->Handle(), Form1->ComboBox1->Handle() })
        QVERIFY(window->rect().contains(control->geometry()));
    QCOMPARE(Form1->TrackBar1->Handle()->geometry(), QRect(7, 8, 232, 26));
    QCOMPARE(Form1->ComboBox1->Handle()->geometry(), QRect(250, 8, 93, 20));
}

WORLDPAGE_TEST_MAIN(StartupTest)
#include "tst_startup.moc"
