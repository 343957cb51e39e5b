/*
 * Schedules repaints through Qt's event loop instead of painting at once, and tracks the window
 * being painted in one shared variable.
 */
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

namespace {

HWND painting = nullptr;

} // namespace

HWND WindowBeingPainted()
{
    return painting;
}

// Remembers the outer window, so nested paints restore it when they end in reverse order.
PaintingWindow::PaintingWindow(HWND window)
    : m_outer(painting)
{
    painting = window;
}

PaintingWindow::~PaintingWindow()
{
    painting = m_outer;
}

bool IsWindow(HWND window)
{
    // Compares pointers only and never follows the handle.
    return window && QApplication::allWidgets().contains(window);
}
