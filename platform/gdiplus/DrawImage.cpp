// Drawing a picture: stretched upright onto the device pixels between its edges, reading of a
// picture read by rows only the rows and columns that the stretch samples, and a JPEG decoded at
// about the size it is drawn.

#include "DevicePixels.h"
#include "DrawingCall.h"
#include "gdiplus/GdipApi.h"
#include "Objects.h"
#include "ReaderClient.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

using namespace gdiplus;

namespace {

// How far the painter's fixed-point sampling may stray from ours, in source pixels.
constexpr double kSampleSlack = 1.0 / 256;

// The source lines (rows or columns) that stretching source [sourceStart, sourceStart +
// sourceLength) onto device [destinationStart, destinationStart + destinationLength) samples on
// the device lines of [shownStart, shownEnd): for each device line, the two that bilinear
// smoothing blends at its centre, and a third where the centre falls so near a line that the
// painter's own rounding may go either way.
std::vector<gdiplus::Span> SampledLines(double destinationStart, double destinationLength, double sourceStart,
    double sourceLength, double shownStart, double shownEnd)
{
    const double linesPerDeviceLine = sourceLength / destinationLength;
    const double first = std::max(shownStart, destinationStart);
    const double end = std::min(shownEnd, destinationStart + destinationLength);
    std::vector<gdiplus::Span> lines;
    for (int deviceLine = int(std::floor(first)); deviceLine < int(std::ceil(end)); ++deviceLine) {
        const double sampled = sourceStart + (deviceLine + 0.5 - destinationStart) * linesPerDeviceLine - 0.5;
        const gdiplus::Span span { std::max(int(std::floor(sampled - kSampleSlack)), int(sourceStart)),
            std::min(int(std::floor(sampled + kSampleSlack)) + 2, int(std::ceil(sourceStart + sourceLength))) };
        if (!lines.empty() && span.first <= lines.back().end)
            lines.back().end = std::max(lines.back().end, span.end);
        else if (span.first < span.end)
            lines.push_back(span);
    }
    return lines;
}

// Stretches the picture onto target (page coordinates, upright) with plain scaling. The target's
// edges are put on whole device pixels first, so the picture fills exactly the device pixels
// between them, with opaque edges at every pixel density; the painter is handed only the source
// pixels that can reach the visible part of the device.
Status DrawStretched(GpGraphics& graphics, const GpImage& image, const QRectF& target)
{
    const QImage& picture = image.Picture();
    const QRectF placed = graphics.deviceFromPage.mapRect(target);
    const QRectF onDevice(QPointF(DeviceEdge(placed.left()), DeviceEdge(placed.top())),
        QPointF(DeviceEdge(placed.right()), DeviceEdge(placed.bottom())));
    if (onDevice.isEmpty())
        return Ok;
    const QRectF shown = VisibleDevice(graphics);
    const QRectF visible = onDevice & shown.adjusted(-1, -1, 1, 1);
    if (visible.isEmpty())
        return Ok;

    const double pixelsPerDeviceX = picture.width() / onDevice.width();
    const double pixelsPerDeviceY = picture.height() / onDevice.height();
    // Whole source pixels, with one more on each side for the bilinear neighbours.
    const auto firstPixel = [](double offset, double scale, int size) {
        return static_cast<int>(std::clamp(std::floor(offset * scale) - 1.0, 0.0, double(size)));
    };
    const auto endPixel = [](double offset, double scale, int size) {
        return static_cast<int>(std::clamp(std::ceil(offset * scale) + 1.0, 0.0, double(size)));
    };
    const int left = firstPixel(visible.left() - onDevice.left(), pixelsPerDeviceX, picture.width());
    const int right = endPixel(visible.right() - onDevice.left(), pixelsPerDeviceX, picture.width());
    const int top = firstPixel(visible.top() - onDevice.top(), pixelsPerDeviceY, picture.height());
    const int bottom = endPixel(visible.bottom() - onDevice.top(), pixelsPerDeviceY, picture.height());
    if (left >= right || top >= bottom)
        return Ok;

    QRectF source(left, top, right - left, bottom - top);
    QRectF destination(onDevice.left() + left / pixelsPerDeviceX, onDevice.top() + top / pixelsPerDeviceY,
        source.width() / pixelsPerDeviceX, source.height() / pixelsPerDeviceY);
    // A source pixel larger than the device: only the slice of it in view is handed on.
    const QRectF near = shown.adjusted(-2, -2, 2, 2);
    if (!near.contains(destination) && (destination.width() > kFarAway || destination.height() > kFarAway)) {
        const QRectF clipped = destination & near;
        source = QRectF(source.left() + (clipped.left() - destination.left()) * pixelsPerDeviceX,
            source.top() + (clipped.top() - destination.top()) * pixelsPerDeviceY,
            clipped.width() * pixelsPerDeviceX, clipped.height() * pixelsPerDeviceY);
        destination = clipped;
    }

    if (image.pixels == reader::Pixels::Rows) {
        // Only the rows and columns that the stretch samples are read.
        const std::vector<gdiplus::Span> rows = SampledLines(destination.top(), destination.height(), source.top(),
            source.height(), shown.top(), shown.bottom());
        const std::vector<gdiplus::Span> columns = SampledLines(destination.left(), destination.width(), source.left(),
            source.width(), shown.left(), shown.right());
        if (const Status read = reader::Sample(image.picture, rows, columns); read != Ok)
            return read;
    }
    graphics.painter.setTransform(graphics.deviceToPainter);
    graphics.painter.drawImage(destination, picture, source);
    return Ok;
}

// Decodes the JPEG at about the size it covers on the device, then draws that like any picture.
Status DrawDeferredJpeg(GpGraphics& graphics, const GpImage& image, float x, float y, float width, float height)
{
    const QRectF page = ToQTransform(graphics.world).mapRect(QRectF(x, y, width, height));
    const QSizeF device = DeviceSize(graphics, page);
    const QSize wanted(static_cast<int>(std::min(std::ceil(device.width()), kFarAway)),
        static_cast<int>(std::min(std::ceil(device.height()), kFarAway)));
    GpImage decoded;
    if (const Status status = reader::DecodeAt(image.picture, wanted, decoded.memory); status != Ok)
        return status;
    decoded.pixels = reader::Pixels::Whole;
    decoded.size = decoded.memory->Image().size();
    return GdipDrawImageRect(&graphics, &decoded, x, y, width, height);
}

} // namespace

Status GdipDrawImageRect(GpGraphics* graphics, GpImage* image, float x, float y, float width, float height)
{
    if (const Status checked = CheckDrawingCall(graphics, image, { x, y, width, height }); checked != Ok)
        return checked;
    // A collapsed world or rectangle covers no pixel.
    if (width == 0.0f || height == 0.0f || !graphics->world.IsInvertible()
        || (image->Picture().isNull() && image->pixels != reader::Pixels::AtDrawnSize))
        return Ok;

    const Matrix& world = graphics->world;
    const TGPPointF from = world.Map({ x, y });
    const TGPPointF to = world.Map({ x + width, y + height });
    if (!AllFinite({ from.X, from.Y, to.X, to.Y }))
        return Ok;

    try {
        if (image->pixels == reader::Pixels::AtDrawnSize)
            return DrawDeferredJpeg(*graphics, *image, x, y, width, height);

        // Pictures are drawn upright: mirrored or turned by the world transform, they are not drawn.
        if (!world.IsAxisAligned() || from.X > to.X || from.Y > to.Y)
            return NotImplemented;
        return DrawStretched(*graphics, *image, QRectF(QPointF(from.X, from.Y), QPointF(to.X, to.Y)));
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
}
