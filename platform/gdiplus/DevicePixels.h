#pragma once

// Where the page of a graphics surface lies on its device, and which of it the device shows.
// Private to the graphics library.

#include "gdiplus/Matrix.h"
#include "windows/DeviceEdge.h"

#include <QRectF>
#include <QTransform>

#include <cstdint>
#include <initializer_list>

struct GpGraphics;

namespace gdiplus {

using windows::DeviceEdge;
using windows::kFarAway;

bool AllFinite(std::initializer_list<float> values);

QTransform ToQTransform(const Matrix& m);

// The part of the page that the device shows, in page coordinates.
QRectF VisiblePage(const GpGraphics& graphics);

// The part of the device that the painter reaches, in device pixels.
QRectF VisibleDevice(const GpGraphics& graphics);

// The size that a page rectangle takes on the device, in device pixels.
QSizeF DeviceSize(const GpGraphics& graphics, const QRectF& page);

} // namespace gdiplus
