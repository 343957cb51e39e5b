#pragma once

#include "windows/DeviceContext.h"

// Asks for window to be painted again, later, when the loop gets there; every window when null.
// Call it on the thread that runs the windows.
void InvalidateRect(HWND window);
