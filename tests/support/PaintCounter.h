#pragma once

#include "gdiplus/Diagnostics.h"

#include <QEvent>
#include <QObject>

// Counts the paints of the widget it is installed on, and how many of them ended with a graphics
// object still alive.
class PaintCounter : public QObject {
public:
    int paints { 0 };
    int leftAlive { 0 };

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            if (gdiplus::LiveObjectCount() != 0)
                ++leftAlive;
        }
        return false;
    }
};
