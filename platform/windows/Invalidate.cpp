#include "windows/Invalidate.h"

#include <QApplication>
#include <QWidget>

void InvalidateRect(HWND window)
{
    if (window) {
        window->update();
        return;
    }
    for (QWidget* widget : QApplication::allWidgets())
        widget->update();
}
