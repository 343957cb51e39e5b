#pragma once

class QPainter;
class QWidget;

// The surface that a paint in progress draws on. Its coordinates are the logical pixels of the
// area being painted, (0, 0) at its top-left corner, whatever the device's pixel density.
struct DeviceContext {
    QPainter* painter { nullptr };
};

// Handles as both libraries pass them around: a device context, and a native window.
using HDC = DeviceContext*;
using HWND = QWidget*;
