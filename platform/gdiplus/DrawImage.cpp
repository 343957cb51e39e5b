// Drawing a picture: stretched upright onto the device pixels between its edges. The reader reads
// what the stretch samples and draws the part in view at the device's resolution, in the same
// request that describes an image drawn for the first time; the window puts that down 1:1.

#include "DevicePixels.h"
#include "DrawingCall.h"
#include "gdiplus/GdipApi.h"
#include "Objects.h"
#include "ReaderClient.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <new>

using namespace gdiplus;

namespace {

// Where target (page coordinates, upright) is stretched to on the device. Its edges are put on
// whole device pixels, so the picture fills exactly the device pixels between them, with opaque
// edges at every pixel density.
StretchPlace PlaceOnDevice(const GpGraphics& graphics, const QRectF& target)
{
    const QRectF placed = graphics.deviceFromPage.mapRect(target);
    return { QRectF(QPointF(DeviceEdge(placed.left()), DeviceEdge(placed.top())),
                 QPointF(DeviceEdge(placed.right()), DeviceEdge(placed.bottom()))),
        VisibleDevice(graphics) };
}

// The size at which a JPEG covering page rectangle is decoded: about what it covers on the device.
QSize DrawnSize(const GpGraphics& graphics, const QRectF& page)
{
    const QSizeF device = DeviceSize(graphics, page);
    return QSize(static_cast<int>(std::min(std::ceil(device.width()), kFarAway)),
        static_cast<int>(std::min(std::ceil(device.height()), kFarAway)));
}

// Has the reader draw the part of the picture in view at the device's resolution, and puts that
// down 1:1.
Status ReadAndDraw(GpGraphics& graphics, GpImage& image, const StretchPlace& place, const QSize& drawnSize)
{
    reader::Description described = DrawnImage(image, { place, drawnSize });
    if (described.status != Ok)
        return described.status;
    if (described.drawn != Ok)
        return described.drawn;
    if (!described.pixels)
        return Ok;
    graphics.painter.setTransform(graphics.deviceToPainter);
    graphics.painter.drawImage(QPointF(described.origin), described.pixels->Image());
    MappedPixels::Keep(std::move(described.pixels));
    return Ok;
}

} // namespace

Status GdipDrawImageRect(GpGraphics* graphics, GpImage* image, float x, float y, float width, float height)
{
    if (const Status checked = CheckDrawingCall(graphics, image, { x, y, width, height }); checked != Ok)
        return checked;
    if (image->read && image->status != Ok)
        return image->status;
    // A collapsed world or rectangle covers no pixel.
    if (width == 0.0f || height == 0.0f || !graphics->world.IsInvertible())
        return Ok;

    const Matrix& world = graphics->world;
    const TGPPointF from = world.Map({ x, y });
    const TGPPointF to = world.Map({ x + width, y + height });
    if (!AllFinite({ from.X, from.Y, to.X, to.Y }))
        return Ok;
    // Pictures are drawn upright: mirrored or turned by the world transform, they are not drawn.
    if (!world.IsAxisAligned() || from.X > to.X || from.Y > to.Y)
        return NotImplemented;

    try {
        const StretchPlace place = PlaceOnDevice(*graphics, QRectF(QPointF(from.X, from.Y), QPointF(to.X, to.Y)));
        const QSize drawnSize = DrawnSize(*graphics, ToQTransform(world).mapRect(QRectF(x, y, width, height)));
        return ReadAndDraw(*graphics, *image, place, drawnSize);
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
}
