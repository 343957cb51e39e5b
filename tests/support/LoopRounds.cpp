/*
 * Each wait runs the event loop until a flag set from within it turns true, giving up with false
 * after twenty seconds.
 */
#include "LoopRounds.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QTest>

namespace rounds {

namespace {

constexpr int kTimeoutMs = 20000;

class PaintSeen : public QObject {
public:
    bool seen { false };

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            seen = true;
        // False passes the event on to the widget, so watching does not stop the paint.
        return false;
    }
};

} // namespace

bool AwaitQueuedCalls()
{
    bool ran = false;
    QObject context;
    QMetaObject::invokeMethod(&context, [&ran] { ran = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&ran] { return ran; }, kTimeoutMs);
}

bool AwaitRepaint(QWidget* window)
{
    // A pixel in the window's top-left corner: the form's own, never the view's.
    QWidget marker(window);
    marker.setGeometry(0, 0, 1, 1);
    PaintSeen painted;
    marker.installEventFilter(&painted);
    marker.show();
    marker.update();
    // Calls that the paint itself queued also run before this returns; without a paint, that
    // second wait is skipped.
    return QTest::qWaitFor([&painted] { return painted.seen; }, kTimeoutMs) && AwaitQueuedCalls();
}

} // namespace rounds
