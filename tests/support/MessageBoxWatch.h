#pragma once

#include "vcl/Dispatch.h"

#include <QApplication>
#include <QMessageBox>

#include <QTest>
#include <QTimer>

#include <algorithm>
#include <vector>

// Every message box that opens while it lives: what it said, whether a control was painting then,
// and closed again at once.
class MessageBoxWatch {
public:
    struct Seen {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        bool duringPaint;
    };

    MessageBoxWatch()
    {
        ++s_live;
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen.push_back({ box->windowTitle(), box->text(), box->icon(), box->standardButtons(), PaintInProgress::Any() });
                box->accept();
            }
        });
        m_timer.start();
    }

    ~MessageBoxWatch() { --s_live; }
    MessageBoxWatch(const MessageBoxWatch&) = delete;
    MessageBoxWatch& operator=(const MessageBoxWatch&) = delete;

    static bool AnyLive() { return s_live > 0; }

    std::size_t SeenDuringPaint() const
    {
        return static_cast<std::size_t>(std::count_if(seen.begin(), seen.end(), [](const Seen& box) { return box.duringPaint; }));
    }

    std::vector<Seen> seen;

private:
    QTimer m_timer;
    static inline int s_live = 0;
};

// A box that opens where no test watches for one would wait for a click that never comes, until
// Qt Test's time limit. Instead the test fails at once, saying what the box said, and the box
// is closed so that the rest of the run goes on.
class UnwatchedBoxes {
public:
    UnwatchedBoxes()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || MessageBoxWatch::AnyLive())
                return;
            const auto* box = qobject_cast<QMessageBox*>(modal);
            const QByteArray said = (box ? box->windowTitle() + ": " + box->text() : modal->windowTitle()).toUtf8();
            QTest::qFail(("a box opened that no test watched for: " + said).constData(), __FILE__, __LINE__);
            modal->close();
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};
