#pragma once

// Times a program's start-up from the inside, for bench_startup: from the moment its parent was
// about to start it (WORLDPAGE_BENCH_T0, CLOCK_MONOTONIC nanoseconds) to main, to the window
// system being up, to the main window being shown, and to its first frame painted. Prints the
// four times in milliseconds on one line of standard output and ends the process.

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace startup {

inline double MillisecondsSinceStart()
{
    static const long long start = [] {
        const char* t0 = std::getenv("WORLDPAGE_BENCH_T0");
        return t0 ? std::atoll(t0) : 0LL;
    }();
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec * 1000000000LL + now.tv_nsec - start) / 1e6;
}

// Installed once the application object exists; watches for the first window shown and the first
// frame painted after it.
class Probe : public QObject {
public:
    Probe(double atMain, double windowSystemUp)
        : m_atMain(atMain)
        , m_windowSystemUp(windowSystemUp)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        if (event->type() == QEvent::Show && widget->isWindow() && m_shown < 0)
            m_shown = MillisecondsSinceStart();
        // The frame is done once the paint that is under way returns to the loop.
        if (event->type() == QEvent::Paint && m_shown >= 0 && !m_painting) {
            m_painting = true;
            QTimer::singleShot(0, [this] {
                std::printf("%.3f %.3f %.3f %.3f\n", m_atMain, m_windowSystemUp, m_shown, MillisecondsSinceStart());
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    double m_atMain;
    double m_windowSystemUp;
    double m_shown { -1 };
    bool m_painting { false };
};

} // namespace startup
