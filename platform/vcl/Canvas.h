#pragma once

#include "vcl/Color.h"
#include "vcl/Rect.h"

#include "windows/DeviceContext.h"

struct TBrush {
    TColor Color { clWhite };
};

// Drawing on a control while it paints. Its handle is the device context of the paint in
// progress, and null outside a paint.
class TCanvas {
public:
    HDC Handle() const { return m_handle; }
    void SetHandle(HDC handle) { m_handle = handle; }

    TBrush Brush;
    // Fills the rectangle (right and bottom edges excluded) with the brush's colour.
    void FillRect(const TRect& rect);

private:
    HDC m_handle { nullptr };
};
