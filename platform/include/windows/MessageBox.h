#pragma once

#include "rtl/Types.h"
#include "windows/DeviceContext.h"

enum MessageBoxStyle : unsigned {
    MB_OK = 0x0000,
    MB_ICONERROR = 0x0010,
};

enum MessageBoxResult : int {
    IDOK = 1,
};

// Shows a message box, modal over owner (or the whole application when owner is null), and returns
// when the user has closed it.
int MessageBox(HWND owner, const String& text, const String& caption, unsigned style);
