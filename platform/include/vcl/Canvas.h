#pragma once

#include "windows/DeviceContext.h"

// Drawing on a control while it paints. Its handle is the device context of the paint in
// progress, and null outside a paint.
class TCanvas {
public:
    HDC Handle() const { return m_handle; }
    void SetHandle(HDC handle) { m_handle = handle; }

private:
    HDC m_handle { nullptr };
};
