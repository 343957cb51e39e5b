#include "gdiplus/DashedOutline.h"

#include <algorithm>
#include <numeric>

namespace gdiplus {

namespace {

// One straight stretch of the walk: pixel t (0 <= t < length) stands at `along` = start + step * t
// on the line `across` = fixed, and is pixel ringIndex + t of the whole walk.
struct Side {
    bool vertical;
    std::int64_t fixed;
    std::int64_t start;
    int step;
    std::int64_t length;
    std::int64_t ringIndex;
};

std::int64_t FloorDivide(std::int64_t a, std::int64_t b)
{
    const std::int64_t quotient = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? quotient - 1 : quotient;
}

void AddRuns(const Side& side, const std::vector<int>& pattern, std::int64_t period, const QRect& clip,
    std::vector<QRect>& runs)
{
    if (side.length <= 0)
        return;
    const std::int64_t acrossLow = side.vertical ? clip.left() : clip.top();
    const std::int64_t acrossHigh = side.vertical ? clip.right() : clip.bottom();
    if (side.fixed < acrossLow || side.fixed > acrossHigh)
        return;
    const std::int64_t alongLow = side.vertical ? clip.top() : clip.left();
    const std::int64_t alongHigh = side.vertical ? clip.bottom() : clip.right();

    // The visible part of the side, as a range of t.
    std::int64_t firstT = side.step > 0 ? alongLow - side.start : side.start - alongHigh;
    std::int64_t lastT = side.step > 0 ? alongHigh - side.start : side.start - alongLow;
    firstT = std::max<std::int64_t>(firstT, 0);
    lastT = std::min<std::int64_t>(lastT, side.length - 1);
    if (firstT > lastT)
        return;

    const std::int64_t firstRing = side.ringIndex + firstT;
    const std::int64_t lastRing = side.ringIndex + lastT;
    for (std::int64_t periodStart = FloorDivide(firstRing, period) * period; periodStart <= lastRing;
         periodStart += period) {
        std::int64_t offset = 0;
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            const std::int64_t begin = periodStart + offset;
            offset += pattern[i];
            if (i % 2 != 0 || pattern[i] == 0)
                continue;
            const std::int64_t from = std::max(begin, firstRing);
            const std::int64_t to = std::min(periodStart + offset - 1, lastRing);
            if (from > to)
                continue;
            const std::int64_t a = side.start + side.step * (from - side.ringIndex);
            const std::int64_t b = side.start + side.step * (to - side.ringIndex);
            const int low = static_cast<int>(std::min(a, b));
            const int extent = static_cast<int>(std::max(a, b) - std::min(a, b) + 1);
            const int fixed = static_cast<int>(side.fixed);
            runs.push_back(side.vertical ? QRect(fixed, low, 1, extent) : QRect(low, fixed, extent, 1));
        }
    }
}

} // namespace

std::vector<QRect> DashedOutlineRuns(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
    const std::vector<int>& pattern, const QRect& clip)
{
    std::vector<QRect> runs;
    const std::int64_t period = std::accumulate(pattern.begin(), pattern.end(), std::int64_t { 0 });
    if (period <= 0 || clip.isEmpty() || right < left || bottom < top)
        return runs;

    const std::int64_t width = right - left;
    const std::int64_t height = bottom - top;
    if (width == 0 || height == 0) {
        // A collapsed outline is a single line walked from its top-left end.
        const Side line { width == 0, width == 0 ? left : top, width == 0 ? top : left, 1, width + height + 1, 0 };
        AddRuns(line, pattern, period, clip, runs);
        return runs;
    }

    const Side sides[] = {
        { false, top, left, +1, width, 0 },
        { true, right, top, +1, height, width },
        { false, bottom, right, -1, width, width + height },
        { true, left, bottom, -1, height, 2 * width + height },
    };
    for (const Side& side : sides)
        AddRuns(side, pattern, period, clip, runs);
    return runs;
}

} // namespace gdiplus
