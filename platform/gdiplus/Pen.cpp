/*
 * Creates, styles and deletes pens, checking the arguments before a pen is made or changed. A
 * creation refused after the first check leaves the caller's pointer null, and a refused dash
 * style leaves the pen's old one.
 */
#include "Diagnostics.h"
#include "gdiplus/GdipApi.h"
#include "Objects.h"

#include <cmath>

Status GdipCreatePen1(ARGB color, float width, GpUnit unit, GpPen** pen)
{
    if (!pen)
        return InvalidParameter;
    *pen = nullptr;
    if (!gdiplus::SessionIsOpen())
        return GdiplusNotInitialized;
    // A NaN would pass the comparison with zero, hence the finite test; a width of zero is
    // accepted.
    if (!std::isfinite(width) || width < 0.0f)
        return InvalidParameter;
    if (unit != UnitWorld)
        return InvalidParameter;

    *pen = new GpPen;
    (*pen)->color = color;
    (*pen)->width = width;
    (*pen)->unit = unit;
    return Ok;
}

Status GdipSetPenDashStyle(GpPen* pen, DashStyle dashStyle)
{
    if (!pen)
        return InvalidParameter;
    if (dashStyle < DashStyleSolid || dashStyle > DashStyleDashDotDot)
        return InvalidParameter;
    // Solid and dashed are the styles drawn here; the dotted ones are known but not drawn.
    if (dashStyle != DashStyleSolid && dashStyle != DashStyleDash)
        return NotImplemented;
    pen->dashStyle = dashStyle;
    return Ok;
}

Status GdipDeletePen(GpPen* pen)
{
    if (!pen)
        return InvalidParameter;
    delete pen;
    return Ok;
}
