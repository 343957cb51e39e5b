// Long and heavy use: thousands of paints leave no graphics object behind, a flood of trackbar
// changes is painted far fewer times and ends on the last state, and the desktop session ending
// in the middle of a drag shuts the program down in order.

#include "GraphicsSession.h"
#include "PaintCounter.h"
#include "SessionEndSignals.h"
#include "Pictures.h"
#include "LoopRounds.h"
#include "TestMain.h"
#include "ViewScene.h"

#include "Program.h"
#include "Unit1.h"
#include "gdiplus/Diagnostics.h"
#include "vcl/Application.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSlider>
#include <QTimer>

#include <csignal>

class EnduranceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void tenThousandPaintsLeaveNothingBehind();
    void aFloodOfChangesEndsOnTheLastState();
    void theSessionEndingMidDragShutsDownInOrder_data();
    void theSessionEndingMidDragShutsDownInOrder();
};

void EnduranceTest::initTestCase()
{
    pictures::WriteSolid(pictures::PicturePath(), 7, 5, pictures::FixtureColor());
}

void EnduranceTest::tenThousandPaintsLeaveNothingBehind()
{
    GraphicsSession session;
    TMyPanel* view = scene::OpenMainWindow();
    QImage rendered;
    const float scales[] = { 0.2f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f };
    for (int paint = 0; paint < 10000; ++paint) {
        const float x = float(paint % 501 - 250), y = float((paint * 7) % 301 - 150), scale = scales[paint % 7];
        view->SetXLocation(x);
        view->SetYLocation(y);
        view->SetScale(scale);
        scene::RenderViewInto(view, rendered);
        QCOMPARE(gdiplus::LiveObjectCount(), 0);
        if (paint % 1000 == 999) {
            const QString difference = scene::CompareQuickly(rendered, scene::ForView(x, y, scale, pictures::FixtureColor().rgb()));
            QVERIFY2(difference.isEmpty(), qPrintable(difference));
        }
    }
    scene::CloseMainWindow();
}

void EnduranceTest::aFloodOfChangesEndsOnTheLastState()
{
    GraphicsSession session;
    Application->CreateForm(Form1);
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1->Handle()));
    TMyPanel* view = scene::FindView(Form1);
    PaintCounter counter;
    view->Handle()->installEventFilter(&counter);
    QCoreApplication::processEvents();
    counter.paints = 0;

    // 10,000 key presses queued at once: three to the right, two to the left, over and over.
    auto* slider = static_cast<QSlider*>(Form1->TrackBar1->Handle());
    int expected = 0;
    for (int i = 0; i < 10000; ++i) {
        const bool right = i % 5 < 3;
        expected = std::clamp(expected + (right ? 1 : -1), -250, 250);
        QCoreApplication::postEvent(slider, new QKeyEvent(QEvent::KeyPress, right ? Qt::Key_Right : Qt::Key_Left, Qt::NoModifier));
    }
    // The loop still answers: a timer queued behind the flood runs once the flood is through.
    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });
    QTRY_VERIFY_WITH_TIMEOUT(timerRan, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(view->XLocation(), float(expected), 20000);
    QVERIFY(rounds::AwaitRepaint(Form1->Handle()));

    QVERIFY2(counter.paints < 100, qPrintable(QString("%1 paints").arg(counter.paints)));
    QVERIFY(counter.paints >= 1);
    QCOMPARE(counter.leftAlive, 0);
    QCOMPARE(slider->value(), qRound(view->XLocation()));
    const QString difference = scene::Compare(scene::RenderView(view), scene::ForView(view->XLocation(), 0.0f, 1.0f, pictures::FixtureColor().rgb()));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    scene::CloseMainWindow();
}

void EnduranceTest::theSessionEndingMidDragShutsDownInOrder_data()
{
    session::SessionEndRows();
}

void EnduranceTest::theSessionEndingMidDragShutsDownInOrder()
{
    QFETCH(int, signal);
    bool windowDestroyed = false;
    bool sessionOpenThen = false;
    int dragSteps = 0;
    QTimer::singleShot(0, [&] {
        auto* slider = static_cast<QSlider*>(Form1->TrackBar1->Handle());
        QTest::mousePress(slider, Qt::LeftButton, {}, slider->rect().center());
        QObject::connect(Form1->Handle(), &QObject::destroyed, [&] {
            windowDestroyed = true;
            sessionOpenThen = gdiplus::SessionIsOpen();
        });
        // Drag on, one step per turn of the loop; half way the session ends.
        auto* drag = new QTimer(slider);
        QObject::connect(drag, &QTimer::timeout, slider, [&, slider] {
            const QPoint at(slider->rect().center().x() + ++dragSteps, slider->rect().center().y());
            QMouseEvent move(QEvent::MouseMove, at, slider->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(slider, &move);
            if (dragSteps == 20)
                ::raise(signal);
        });
        drag->start(1);
    });

    QCOMPARE(RunProgram(), 0);
    QVERIFY(dragSteps >= 20);
    QVERIFY(windowDestroyed);
    QVERIFY(sessionOpenThen);
    QVERIFY(!gdiplus::SessionIsOpen());
    QCOMPARE(gdiplus::LiveObjectCount(), 0);
}

WORLDPAGE_TEST_MAIN(EnduranceTest)
#include "tst_endurance.moc"
