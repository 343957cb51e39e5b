/*
 * Works out which part of the page a paint can reach and converts between page and device pixels.
 * VisiblePage maps the device's rectangle back into the page and cuts it to the clip, and
 * VisibleDevice carries that result on to device pixels, so a change to the first moves the
 * second.
 */
#include "DevicePixels.h"

#include "Objects.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace gdiplus {

bool AllFinite(std::initializer_list<float> values)
{
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

QTransform ToQTransform(const Matrix& m)
{
    return QTransform(m.M11, m.M12, m.M21, m.M22, m.DX, m.DY);
}

QRectF VisiblePage(const GpGraphics& graphics)
{
    const QPaintDevice* device = graphics.painter.device();
    QSizeF logicalSize(device->width(), device->height());
    // Images and pixmaps count their device pixels; the painter draws on them in logical pixels.
    if (device->devType() == QInternal::Image || device->devType() == QInternal::Pixmap)
        logicalSize /= device->devicePixelRatioF();
    QRectF visible = graphics.pageToDevice.inverted().mapRect(QRectF(QPointF(0, 0), logicalSize));
    if (graphics.painter.hasClipping())
        visible &= graphics.painter.clipBoundingRect();
    return visible;
}

QRectF VisibleDevice(const GpGraphics& graphics)
{
    return graphics.deviceFromPage.mapRect(VisiblePage(graphics));
}

QSizeF DeviceSize(const GpGraphics& graphics, const QRectF& page)
{
    // mapRect gives the upright bounding box of the mapped rectangle, so under a turning transform
    // the size is that of the box.
    return graphics.deviceFromPage.mapRect(page).size();
}

} // namespace gdiplus
