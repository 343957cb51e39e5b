#pragma once

#include "RowMemory.h"
#include "StretchPlan.h"

#include <QImage>

#include <memory>

namespace gdiplus::reader {

// Draws the part of the picture in view as the window shows it, at the device's resolution:
// stretched smoothly onto the device pixels between its edges, into memory of the size of the
// device pixels in view, whose first pixel is the device pixel at the memory's origin. Every pixel
// of the memory is written by this drawing, as plan (PlanStretch of the picture's extent) says.
// Null when no part of the picture is in view, and when there is no memory for the drawing
// (outOfMemory then says so).
struct Drawn {
    std::unique_ptr<RowMemory> memory;
    QPoint origin;
    bool outOfMemory { false };
};
Drawn DrawInView(const QImage& picture, const StretchPlan& plan, const StretchPlace& place);

} // namespace gdiplus::reader
