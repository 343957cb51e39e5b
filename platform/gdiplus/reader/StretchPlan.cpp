#include "StretchPlan.h"

#include "windows/DeviceEdge.h"

#include <algorithm>
#include <cmath>

namespace gdiplus {

namespace {

// How far the painter's fixed-point sampling may stray from ours, in source pixels.
constexpr double kSampleSlack = 1.0 / 256;

// The source lines (rows or columns) that stretching source [sourceStart, sourceStart +
// sourceLength) onto device [destinationStart, destinationStart + destinationLength) samples on
// the device lines of [shownStart, shownEnd): for each device line, the two that bilinear
// smoothing blends at its centre, and a third where the centre falls so near a line that the
// painter's own rounding may go either way.
std::vector<Span> SampledLines(double destinationStart, double destinationLength, double sourceStart,
    double sourceLength, double shownStart, double shownEnd)
{
    std::vector<Span> lines;
    if (destinationLength <= 0 || sourceLength <= 0)
        return lines;
    const double linesPerDeviceLine = sourceLength / destinationLength;
    const double first = std::max(shownStart, destinationStart);
    const double end = std::min(shownEnd, destinationStart + destinationLength);
    for (int deviceLine = int(std::floor(first)); deviceLine < int(std::ceil(end)); ++deviceLine) {
        const double sampled = sourceStart + (deviceLine + 0.5 - destinationStart) * linesPerDeviceLine - 0.5;
        const Span span { std::max(int(std::floor(sampled - kSampleSlack)), int(sourceStart)),
            std::min(int(std::floor(sampled + kSampleSlack)) + 2, int(std::ceil(sourceStart + sourceLength))) };
        if (!lines.empty() && span.first <= lines.back().end)
            lines.back().end = std::max(lines.back().end, span.end);
        else if (span.first < span.end)
            lines.push_back(span);
    }
    return lines;
}

} // namespace

// The painter is handed only the source pixels that can reach the visible part of the device.
StretchPlan PlanStretch(const StretchPlace& place, const QSizeF& picture)
{
    const QRectF& onDevice = place.onDevice;
    if (onDevice.isEmpty() || picture.isEmpty())
        return {};
    const QRectF visible = onDevice & place.shown.adjusted(-1, -1, 1, 1);
    if (visible.isEmpty())
        return {};

    const double pixelsPerDeviceX = picture.width() / onDevice.width();
    const double pixelsPerDeviceY = picture.height() / onDevice.height();
    // Whole source pixels, with one more on each side for the bilinear neighbours.
    // The far end is the extent itself where it ends within a pixel.
    const auto firstPixel = [](double offset, double scale, double size) {
        return std::clamp(std::floor(offset * scale) - 1.0, 0.0, std::floor(size));
    };
    const auto endPixel = [](double offset, double scale, double size) {
        return std::clamp(std::ceil(offset * scale) + 1.0, 0.0, size);
    };
    const double left = firstPixel(visible.left() - onDevice.left(), pixelsPerDeviceX, picture.width());
    const double right = endPixel(visible.right() - onDevice.left(), pixelsPerDeviceX, picture.width());
    const double top = firstPixel(visible.top() - onDevice.top(), pixelsPerDeviceY, picture.height());
    const double bottom = endPixel(visible.bottom() - onDevice.top(), pixelsPerDeviceY, picture.height());
    if (left >= right || top >= bottom)
        return {};

    StretchPlan plan;
    plan.source = QRectF(left, top, right - left, bottom - top);
    plan.destination = QRectF(onDevice.left() + left / pixelsPerDeviceX, onDevice.top() + top / pixelsPerDeviceY,
        plan.source.width() / pixelsPerDeviceX, plan.source.height() / pixelsPerDeviceY);
    // A source pixel larger than the device: only the slice of it in view is handed on.
    const QRectF near = place.shown.adjusted(-2, -2, 2, 2);
    if (!near.contains(plan.destination) && (plan.destination.width() > windows::kFarAway || plan.destination.height() > windows::kFarAway)) {
        const QRectF clipped = plan.destination & near;
        plan.source = QRectF(plan.source.left() + (clipped.left() - plan.destination.left()) * pixelsPerDeviceX,
            plan.source.top() + (clipped.top() - plan.destination.top()) * pixelsPerDeviceY,
            clipped.width() * pixelsPerDeviceX, clipped.height() * pixelsPerDeviceY);
        plan.destination = clipped;
    }
    return plan;
}

std::vector<Span> SampledRows(const StretchPlan& plan, const StretchPlace& place)
{
    return SampledLines(plan.destination.top(), plan.destination.height(), plan.source.top(), plan.source.height(),
        place.shown.top(), place.shown.bottom());
}

std::vector<Span> SampledColumns(const StretchPlan& plan, const StretchPlace& place)
{
    return SampledLines(plan.destination.left(), plan.destination.width(), plan.source.left(), plan.source.width(),
        place.shown.left(), place.shown.right());
}

} // namespace gdiplus
