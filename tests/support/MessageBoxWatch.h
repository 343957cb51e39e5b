#pragma once

#include "vcl/Dispatch.h"

#include <QApplication>
#include <QMessageBox>

#include <algorithm>
#include <QTimer>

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
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen.push_back({ box->windowTitle(), box->text(), box->icon(), box->standardButtons(), PaintInProgress::Any() });
                box->accept();
            }
        });
        m_timer.start();
    }

    std::size_t SeenDuringPaint() const
    {
        return static_cast<std::size_t>(std::count_if(seen.begin(), seen.end(), [](const Seen& box) { return box.duringPaint; }));
    }

    std::vector<Seen> seen;

private:
    QTimer m_timer;
};
