#pragma once

#include "windows/DeviceContext.h"

// Asks for window to be painted again, later, when the loop gets there; every window when null.
// Call it on the thread that runs the windows.
void InvalidateRect(HWND window);

// The window whose paint is in progress, or null: what a paint reads can ask for that window to
// paint again. The component library marks each paint with a PaintingWindow.
HWND WindowBeingPainted();

class PaintingWindow {
public:
    explicit PaintingWindow(HWND window);
    ~PaintingWindow();
    PaintingWindow(const PaintingWindow&) = delete;
    PaintingWindow& operator=(const PaintingWindow&) = delete;

private:
    HWND m_outer;
};

// Whether the window still exists.
bool IsWindow(HWND window);
