#pragma once

// What every drawing call checks first. Private to the graphics library.

#include "DevicePixels.h"
#include "Diagnostics.h"
#include "gdiplus/Status.h"

#include <initializer_list>

namespace gdiplus {

// Ok when the surface and the object drawn with exist, a session is open and every coordinate is
// finite; else the status that the call returns.
inline Status CheckDrawingCall(const void* graphics, const void* object, std::initializer_list<float> coordinates)
{
    if (!graphics || !object)
        return InvalidParameter;
    if (!SessionIsOpen())
        return GdiplusNotInitialized;
    return AllFinite(coordinates) ? Ok : InvalidParameter;
}

} // namespace gdiplus
