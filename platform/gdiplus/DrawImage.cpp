// Drawing a picture: stretched upright onto the device pixels between its edges, reading of a
// picture read by rows only the rows and columns that the stretch samples, and a JPEG decoded at
// about the size it is drawn. An image drawn for the first time is read in the same request.

#include "DevicePixels.h"
#include "DrawingCall.h"
#include "gdiplus/GdipApi.h"
#include "Objects.h"
#include "ReaderClient.h"
#include "StretchPlan.h"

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

void DrawPlan(GpGraphics& graphics, const QImage& picture, const StretchPlan& plan)
{
    if (plan.source.isEmpty())
        return;
    graphics.painter.setTransform(graphics.deviceToPainter);
    graphics.painter.drawImage(plan.destination, picture, plan.source);
}

// Draws pixels decoded for this drawing, then keeps their mapping for the next.
void DrawDecoded(GpGraphics& graphics, std::unique_ptr<MappedPixels> decoded, const QSizeF& extent, const StretchPlace& place)
{
    DrawPlan(graphics, decoded->Image(), PlanStretch(place, extent));
    MappedPixels::Keep(std::move(decoded));
}

// Draws an image read before: a picture read by rows has its sampled rows and columns read, a
// JPEG is decoded at the size drawn.
Status DrawRead(GpGraphics& graphics, const GpImage& image, const StretchPlace& place, const QSize& drawnSize)
{
    if (image.pixels == reader::Pixels::AtDrawnSize) {
        std::unique_ptr<MappedPixels> decoded;
        QSizeF extent;
        if (const Status status = reader::DecodeAt(image.picture, drawnSize, place, decoded, extent); status != Ok)
            return status;
        DrawDecoded(graphics, std::move(decoded), extent, place);
        return Ok;
    }
    const QImage& picture = image.Picture();
    if (picture.isNull())
        return Ok;
    const StretchPlan plan = PlanStretch(place, picture.size());
    if (plan.source.isEmpty())
        return Ok;
    if (image.pixels == reader::Pixels::Rows) {
        if (const Status read = reader::Sample(image.picture, SampledRows(plan, place), SampledColumns(plan, place)); read != Ok)
            return read;
    }
    DrawPlan(graphics, picture, plan);
    return Ok;
}

// Reads the image with what this drawing needs of it, then draws that.
Status ReadAndDraw(GpGraphics& graphics, GpImage& image, const StretchPlace& place, const QSize& drawnSize)
{
    const reader::Drawing drawing { place, drawnSize };
    DrawingRead drawn;
    if (const Status read = ReadImage(image, &drawing, &drawn); read != Ok)
        return read;
    if (drawn.status != Ok)
        return drawn.status;
    if (drawn.decoded)
        DrawDecoded(graphics, std::move(drawn.decoded), drawn.decodedExtent, place);
    else
        DrawPlan(graphics, image.Picture(), PlanStretch(place, image.Picture().size()));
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
        if (!image->read)
            return ReadAndDraw(*graphics, *image, place, drawnSize);
        return DrawRead(*graphics, *image, place, drawnSize);
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
}
