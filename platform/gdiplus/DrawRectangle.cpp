// Drawing a rectangle's outline: a hairline, exactly on the device pixels of its edges, walked
// with the pen's dash pattern.

#include "DashedOutline.h"
#include "DevicePixels.h"
#include "DrawingCall.h"
#include "gdiplus/GdipApi.h"
#include "Objects.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace gdiplus;

namespace {

// The pen's pattern in pen widths: lengths of on and off, starting with on. A pen takes no
// other style.
std::vector<int> DashPattern(DashStyle style)
{
    return style == DashStyleDash ? std::vector<int> { 3, 1 } : std::vector<int> { 1, 0 };
}

} // namespace

Status GdipDrawRectangle(GpGraphics* graphics, GpPen* pen, float x, float y, float width, float height)
{
    if (const Status checked = CheckDrawingCall(graphics, pen, { x, y, width, height }); checked != Ok)
        return checked;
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
    const float penPixels = pen->width * std::sqrt(std::abs(world.Determinant()));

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
