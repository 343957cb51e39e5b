#include "windows/Invalidate.h"

#include <QApplication>
#include <QWidget>

void InvalidateRect(HWND window)
{
    if (window) {
        window->update();
        return;
    }
    // A window's children are painted again with it.
    for (QWidget* topLevel : QApplication::topLevelWidgets())
        topLevel->update();
}
