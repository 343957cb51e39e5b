#include "gdiplus/BmpRows.h"
#include "gdiplus/DashedOutline.h"
#include "gdiplus/GdipApi.h"
#include "gdiplus/Objects.h"
#include "gdiplus/PictureFile.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Page coordinates beyond this are far outside any device; drawing clips them before they reach
// integer arithmetic.
constexpr double kFarAway = 1 << 22;

// How far the painter's fixed-point sampling may stray from ours, in source rows.
constexpr double kSampleSlack = 1.0 / 256;

// Copying this many source pixels costs less than sampling them in place through a flip.
constexpr double kCopyBudgetPixels = 1 << 18;

bool AllFinite(std::initializer_list<float> values)
{
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

QTransform ToQTransform(const Matrix& m)
{
    return QTransform(m.M11, m.M12, m.M21, m.M22, m.DX, m.DY);
}

// The part of the page that the device shows, in page coordinates.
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

// The size that a page rectangle takes on the device, in device pixels.
QSizeF DeviceSize(const GpGraphics& graphics, const QRectF& page)
{
    return graphics.pageToDevice.mapRect(page).size() * graphics.painter.device()->devicePixelRatioF();
}

std::vector<int> DashPattern(DashStyle style)
{
    switch (style) {
    case DashStyleSolid:
        return { 1, 0 };
    case DashStyleDash:
        return { 3, 1 };
    case DashStyleDot:
        return { 1, 1 };
    case DashStyleDashDot:
        return { 3, 1, 1, 1 };
    case DashStyleDashDotDot:
        return { 3, 1, 1, 1, 1, 1 };
    }
    return { 1, 0 };
}

// Where a place on the device falls between its pixels: an edge at device coordinate v lies
// before pixel round(v), halves rounded up, so that every edge lands on the same device pixel
// whichever way it was reached.
std::int64_t DeviceEdge(double deviceCoordinate)
{
    return static_cast<std::int64_t>(std::floor(std::clamp(deviceCoordinate, -kFarAway, kFarAway) + 0.5));
}

// The part of the device that the painter reaches, in device pixels.
QRectF VisibleDevice(const GpGraphics& graphics)
{
    return graphics.deviceFromPage.mapRect(VisiblePage(graphics));
}

// The picture rows that stretching source onto destination (device pixels) samples where the
// device is visible: for each device row, the two rows that bilinear smoothing blends at its
// centre, and a third where the centre falls so near a row that the painter's own rounding may go
// either way.
std::vector<gdiplus::RowRange> SampledRows(const QRectF& destination, const QRectF& source, const QRectF& visible)
{
    const QRectF shown = destination & visible;
    const double rowsPerDeviceRow = source.height() / destination.height();
    std::vector<gdiplus::RowRange> rows;
    for (int deviceRow = int(std::floor(shown.top())); deviceRow < int(std::ceil(shown.bottom())); ++deviceRow) {
        const double sampled = source.top() + (deviceRow + 0.5 - destination.top()) * rowsPerDeviceRow - 0.5;
        const gdiplus::RowRange range { std::max(int(std::floor(sampled - kSampleSlack)), int(source.top())),
            std::min(int(std::floor(sampled + kSampleSlack)) + 2, int(std::ceil(source.bottom()))) };
        if (!rows.empty() && range.first <= rows.back().end)
            rows.back().end = std::max(rows.back().end, range.end);
        else if (range.first < range.end)
            rows.push_back(range);
    }
    return rows;
}

// Stretches the picture onto target (page coordinates, upright) with plain scaling. The target's
// edges are put on whole device pixels first, so the picture fills exactly the device pixels
// between them, with opaque edges at every pixel density; the painter is handed only the source
// pixels that can reach the visible part of the device.
Status DrawStretched(GpGraphics& graphics, const GpImage& image, const QRectF& target)
{
    const QImage& picture = image.pixels;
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

    graphics.painter.setTransform(graphics.deviceToPainter);
    if (!image.rows) {
        graphics.painter.drawImage(destination, picture, source);
        return Ok;
    }
    // Rows read from the file when drawn. A part no larger than what it is drawn onto is read and
    // copied upright first, which the painter then stretches fastest; of a much larger one only the
    // rows that the stretch samples are read, and sampled where they lie.
    const double sourcePixels = source.width() * source.height();
    if (sourcePixels <= std::max(kCopyBudgetPixels, 4.0 * destination.width() * destination.height())) {
        if (!image.rows->Read({ { int(source.top()), int(std::ceil(source.bottom())) } }))
            return ObjectBusy;
        const QImage part = gdiplus::UprightPart(picture, image.bottomUp, source.toRect());
        graphics.painter.drawImage(destination, part);
        return Ok;
    }
    if (!image.rows->Read(SampledRows(destination, source, shown)))
        return ObjectBusy;
    if (!image.bottomUp) {
        graphics.painter.drawImage(destination, picture, source);
        return Ok;
    }
    // Rows stored bottom to top: the same source rows, counted from the other end, drawn through
    // a flip about the destination's middle.
    const QRectF stored(source.left(), picture.height() - source.bottom(), source.width(), source.height());
    const QTransform flip(1, 0, 0, -1, 0, destination.top() + destination.bottom());
    graphics.painter.setTransform(flip * graphics.deviceToPainter);
    graphics.painter.drawImage(destination, picture, stored);
    return Ok;
}

} // namespace

// Decodes the JPEG at about the size it covers on the device, then draws that like any picture.
static Status DrawDeferredJpeg(GpGraphics& graphics, const GpImage& image, float x, float y, float width, float height)
{
    const QRectF page = ToQTransform(graphics.world).mapRect(QRectF(x, y, width, height));
    const QSizeF device = DeviceSize(graphics, page);
    const QSize wanted(static_cast<int>(std::min(std::ceil(device.width()), kFarAway)),
        static_cast<int>(std::min(std::ceil(device.height()), kFarAway)));
    GpImage decoded;
    decoded.pixels = gdiplus::DecodeDeferredJpeg(image, wanted);
    if (decoded.pixels.isNull())
        return Ok;
    return GdipDrawImageRect(&graphics, &decoded, x, y, width, height);
}

Status GdipCreateFromHDC(HDC hdc, GpGraphics** graphics)
{
    if (!graphics)
        return InvalidParameter;
    *graphics = nullptr;
    if (!gdiplus::SessionIsOpen())
        return GdiplusNotInitialized;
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

static Status CombineWorldTransform(GpGraphics* graphics, const Matrix& step, MatrixOrder order)
{
    if (!graphics || (order != MatrixOrderPrepend && order != MatrixOrderAppend))
        return InvalidParameter;
    const Matrix combined = graphics->world.Combined(step, order);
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
        return space == CoordinateSpaceWorld ? graphics->world : Matrix::Identity();
    };
    const auto known = [](CoordinateSpace space) {
        return space == CoordinateSpaceWorld || space == CoordinateSpacePage || space == CoordinateSpaceDevice;
    };
    if (!known(destination) || !known(source))
        return InvalidParameter;
    if (destination == source)
        return Ok;

    Matrix conversion = toPage(source);
    if (destination == CoordinateSpaceWorld) {
        if (!graphics->world.IsInvertible())
            return InvalidParameter;
        conversion = conversion * graphics->world.Inverted();
    }
    for (int i = 0; i < count; ++i)
        points[i] = conversion.Map(points[i]);
    return Ok;
}

Status GdipDrawImageRect(GpGraphics* graphics, GpImage* image, float x, float y, float width, float height)
{
    if (!graphics || !image)
        return InvalidParameter;
    if (!gdiplus::SessionIsOpen())
        return GdiplusNotInitialized;
    if (!AllFinite({ x, y, width, height }))
        return InvalidParameter;
    // A collapsed world or rectangle covers no pixel.
    if (width == 0.0f || height == 0.0f || !graphics->world.IsInvertible()
        || (image->pixels.isNull() && !image->deferredJpegSize.isValid()))
        return Ok;

    const Matrix& world = graphics->world;
    const TGPPointF from = world.Map({ x, y });
    const TGPPointF to = world.Map({ x + width, y + height });
    if (!AllFinite({ from.X, from.Y, to.X, to.Y }))
        return Ok;

    if (image->deferredJpegSize.isValid())
        return DrawDeferredJpeg(*graphics, *image, x, y, width, height);

    // Pictures are drawn upright: mirrored or turned by the world transform, they are not drawn.
    if (!world.IsAxisAligned() || from.X > to.X || from.Y > to.Y)
        return NotImplemented;
    return DrawStretched(*graphics, *image, QRectF(QPointF(from.X, from.Y), QPointF(to.X, to.Y)));
}

Status GdipDrawRectangle(GpGraphics* graphics, GpPen* pen, float x, float y, float width, float height)
{
    if (!graphics || !pen)
        return InvalidParameter;
    if (!gdiplus::SessionIsOpen())
        return GdiplusNotInitialized;
    if (!AllFinite({ x, y, width, height }))
        return InvalidParameter;
    if (width < 0.0f) {
        x += width;
        width = -width;
    }
    if (height < 0.0f) {
        y += height;
        height = -height;
    }
    if (!graphics->world.IsInvertible())
        return Ok;

    const Matrix& world = graphics->world;
    QPainter& painter = graphics->painter;
    const QColor color = QColor::fromRgba(pen->color);
    const float penPixels = pen->unit == UnitWorld ? pen->width * std::sqrt(std::abs(world.Determinant())) : pen->width;

    // Only hairlines are drawn: thicker lines, or lines turned by the world transform, are not.
    if (!world.IsAxisAligned() || penPixels >= 1.5f)
        return NotImplemented;

    // Exactly the pixels of the outline, walked with the dash pattern. Its edges are put on device
    // pixels as a picture's are, and on a denser device it is as many device pixels wide as a page
    // pixel is, rounded: a logical pixel wide at every density.
    const TGPPointF a = world.Map({ x, y });
    const TGPPointF b = world.Map({ x + width, y + height });
    if (!AllFinite({ a.X, a.Y, b.X, b.Y }))
        return Ok;
    const QPointF from = graphics->deviceFromPage.map(QPointF(std::min(a.X, b.X), std::min(a.Y, b.Y)));
    const QPointF to = graphics->deviceFromPage.map(QPointF(std::max(a.X, b.X), std::max(a.Y, b.Y)));
    const qreal ratio = painter.device()->devicePixelRatioF();
    const int lineWidth = std::max(1, static_cast<int>(std::floor(ratio + 0.5)));
    const std::vector<QRect> runs = gdiplus::DashedOutlineRuns(DeviceEdge(from.x()), DeviceEdge(from.y()),
        DeviceEdge(to.x()), DeviceEdge(to.y()), lineWidth, DashPattern(pen->dashStyle), ratio,
        VisibleDevice(*graphics).toAlignedRect());
    painter.setTransform(graphics->deviceToPainter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRects(runs.data(), static_cast<int>(runs.size()));
    return Ok;
}
