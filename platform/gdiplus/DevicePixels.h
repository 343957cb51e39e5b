#pragma once

// Where the page of a graphics surface lies on its device, and which of it the device shows.
// Private to the graphics library.

#include "gdiplus/Matrix.h"

#include <QRectF>
#include <QTransform>

#include <cstdint>
#include <initializer_list>

struct GpGraphics;

namespace gdiplus {

// Coordinates beyond this are far outside any device; drawing clips them before they reach
// integer arithmetic.
constexpr double kFarAway = 1 << 22;

bool AllFinite(std::initializer_list<float> values);

QTransform ToQTransform(const Matrix& m);

// The part of the page that the device shows, in page coordinates.
QRectF VisiblePage(const GpGraphics& graphics);

// The part of the device that the painter reaches, in device pixels.
QRectF VisibleDevice(const GpGraphics& graphics);

// The size that a page rectangle takes on the device, in device pixels.
QSizeF DeviceSize(const GpGraphics& graphics, const QRectF& page);

// Where a place on the device falls between its pixels: an edge at device coordinate v lies
// before pixel round(v), halves rounded up, so that every edge lands on the same device pixel
// whichever way it was reached.
std::int64_t DeviceEdge(double deviceCoordinate);

} // namespace gdiplus
