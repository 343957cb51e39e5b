// The graphics surface on a paint in progress, its world transform and the conversion of points
// between its coordinate spaces.

#include "Diagnostics.h"
#include "gdiplus/GdipApi.h"
#include "Objects.h"

#include <QPainter>

Status GdipCreateFromHDC(HDC hdc, GpGraphics** graphics)
{
    if (!graphics)
        return InvalidParameter;
    *graphics = nullptr;
    // The caller's pointer is already null here, so a refusal from this point on leaves no stale
    // handle behind.
    if (!gdiplus::SessionIsOpen())
        return GdiplusNotInitialized;
    // An inactive painter has no paint in progress to draw on.
    if (!hdc || !hdc->painter || !hdc->painter->isActive())
        return InvalidParameter;
    *graphics = new GpGraphics(*hdc->painter);
    return Ok;
}

Status GdipDeleteGraphics(GpGraphics* graphics)
{
    if (!graphics)
        return InvalidParameter;
    delete graphics;
    return Ok;
}

Status GdipResetWorldTransform(GpGraphics* graphics)
{
    if (!graphics)
        return InvalidParameter;
    graphics->world = Matrix::Identity();
    return Ok;
}

// Shared by translating and scaling. The result is built aside and stored only once it passes, so
// a refused step leaves the world transform as it was.
static Status CombineWorldTransform(GpGraphics* graphics, const Matrix& step, MatrixOrder order)
{
    if (!graphics || (order != MatrixOrderPrepend && order != MatrixOrderAppend))
        return InvalidParameter;
    const Matrix combined = graphics->world.Combined(step, order);
    // Both are tested, because a finite step can still overflow when multiplied into the world.
    if (!step.IsFinite() || !combined.IsFinite())
        return InvalidParameter;
    graphics->world = combined;
    return Ok;
}

Status GdipTranslateWorldTransform(GpGraphics* graphics, float dx, float dy, MatrixOrder order)
{
    return CombineWorldTransform(graphics, Matrix::Translation(dx, dy), order);
}

Status GdipScaleWorldTransform(GpGraphics* graphics, float sx, float sy, MatrixOrder order)
{
    return CombineWorldTransform(graphics, Matrix::Scaling(sx, sy), order);
}

Status GdipGetWorldTransform(GpGraphics* graphics, Matrix* matrix)
{
    if (!graphics || !matrix)
        return InvalidParameter;
    *matrix = graphics->world;
    return Ok;
}

Status GdipTransformPoints(GpGraphics* graphics, CoordinateSpace destination, CoordinateSpace source,
    TGPPointF* points, int count)
{
    if (!graphics || !points || count < 1)
        return InvalidParameter;
    // Page units are the device's pixels, so page and device coordinates coincide.
    const auto toPage = [&](CoordinateSpace space) {
        // Only world points need a matrix to reach the page; page and device points are there
        // already.
        return space == CoordinateSpaceWorld ? graphics->world : Matrix::Identity();
    };
    const auto known = [](CoordinateSpace space) {
        return space == CoordinateSpaceWorld || space == CoordinateSpacePage || space == CoordinateSpaceDevice;
    };
    if (!known(destination) || !known(source))
        return InvalidParameter;
    // Returning early leaves the points free of rounding, and lets world to world succeed even
    // when the world has no inverse.
    if (destination == source)
        return Ok;

    // The conversion goes by way of the page: source to page first, then page to world if that is
    // the destination. Between page and device it stays the identity.
    Matrix conversion = toPage(source);
    if (destination == CoordinateSpaceWorld) {
        // A world scaled to zero along an axis maps many points to one, so there is no way back.
        if (!graphics->world.IsInvertible())
            return InvalidParameter;
        // The left factor applies first. With a world that doubles and then moves by 10, page x =
        // 30 becomes (30 - 10) / 2 = 10.
        conversion = conversion * graphics->world.Inverted();
    }
    // Points are overwritten in place, after the last check that can fail, so an error leaves them
    // untouched.
    for (int i = 0; i < count; ++i)
        points[i] = conversion.Map(points[i]);
    return Ok;
}
