/*
 * Splits the outline into straight sides, each carrying its distance from the start of the walk,
 * so the pattern runs on round the corners although every side is handled alone. AddRuns first
 * cuts a side to the clip and then asks DashBoundaries only for the dashes in that stretch, so the
 * work grows with what is visible and not with the outline's size. The distances it gets back are
 * mapped to pixel rectangles.
 */
#include "DashedOutline.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace gdiplus {

namespace {

// One straight stretch of the walk: the pixels at `along` = start + step * t (0 <= t < length),
// across = fixed .. fixed + thickness - 1, are at distance ringIndex + t along the whole walk.
struct Side {
    bool vertical;
    std::int64_t fixed;
    int thickness;
    std::int64_t start;
    // +1 or -1; when it is -1, start is the side's highest coordinate.
    int step;
    std::int64_t length;
    std::int64_t ringIndex;
};

// Where the pattern puts its boundaries along the walk: at round(t * unitLength), halves up.
class DashBoundaries {
public:
    DashBoundaries(const std::vector<int>& pattern, double unitLength)
        : m_pattern(pattern)
        , m_unitLength(unitLength)
        , m_period(std::accumulate(pattern.begin(), pattern.end(), std::int64_t { 0 }))
    {
    }

    // Must hold before ForEachDash is called: a period of zero would make it divide by zero.
    bool Valid() const { return m_period > 0 && m_unitLength > 0; }

    // Calls drawn(from, to) for every run of drawn distances [from, to) that meets [first, last].
    template <class Drawn>
    void ForEachDash(std::int64_t first, std::int64_t last, Drawn&& drawn) const
    {
        const double periodLength = m_period * m_unitLength;
        // Starts one period early, since rounding may carry the end of the previous period past
        // first. With pattern 3, 1, a unit of 1.5 and the range 13 to 20, it starts at period 1,
        // which adds nothing; periods 2 and 3 then give [13, 17) and [18, 21).
        for (std::int64_t period = static_cast<std::int64_t>(std::floor(first / periodLength)) - 1;
             Place(period * m_period) <= last; ++period) {
            std::int64_t units = period * m_period;
            for (std::size_t i = 0; i < m_pattern.size(); ++i) {
                // Each boundary is rounded from the total units, not from the previous boundary,
                // so errors don't add up: with a unit of 1.5, boundaries fall at 0, 2, 3, 5, 6.
                const std::int64_t begin = Place(units);
                units += m_pattern[i];
                // Even entries are drawn. Each period begins with an on entry again, so in a
                // pattern of odd length the last dash joins the next period's first.
                if (i % 2 != 0 || m_pattern[i] == 0)
                    continue;
                const std::int64_t from = std::max(begin, first);
                const std::int64_t to = std::min(Place(units), last + 1);
                // A dash may also round to no pixels at all when the unit is small.
                if (from < to)
                    drawn(from, to);
            }
        }
    }

private:
    std::int64_t Place(std::int64_t units) const { return static_cast<std::int64_t>(std::floor(units * m_unitLength + 0.5)); }

    // Held by reference, so the pattern must outlive this object.
    const std::vector<int>& m_pattern;
    double m_unitLength;
    std::int64_t m_period;
};

void AddRuns(const Side& side, const DashBoundaries& dashes, const QRect& clip, std::vector<QRect>& runs)
{
    if (side.length <= 0)
        return;
    // QRect's right and bottom are the last pixels inside, so the limits here include both ends.
    const std::int64_t acrossLow = std::max<std::int64_t>(side.fixed, side.vertical ? clip.left() : clip.top());
    const std::int64_t acrossHigh = std::min<std::int64_t>(side.fixed + side.thickness - 1, side.vertical ? clip.right() : clip.bottom());
    if (acrossLow > acrossHigh)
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

    dashes.ForEachDash(side.ringIndex + firstT, side.ringIndex + lastT, [&](std::int64_t from, std::int64_t to) {
        const std::int64_t a = side.start + side.step * (from - side.ringIndex);
        // to is exclusive, hence the - 1. On a side walked backwards from 21, distances 0 to 3
        // give a = 21 and b = 19, a run starting at 19 with extent 3.
        const std::int64_t b = side.start + side.step * (to - 1 - side.ringIndex);
        // Narrowing is harmless, as both ends were already cut to the clip's int coordinates.
        const int low = static_cast<int>(std::min(a, b));
        const int extent = static_cast<int>(std::max(a, b) - std::min(a, b) + 1);
        const int across = static_cast<int>(acrossLow);
        const int thickness = static_cast<int>(acrossHigh - acrossLow + 1);
        runs.push_back(side.vertical ? QRect(across, low, thickness, extent) : QRect(low, across, extent, thickness));
    });
}

} // namespace

std::vector<QRect> DashedOutlineRuns(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
    int lineWidth, const std::vector<int>& pattern, double unitLength, const QRect& clip)
{
    std::vector<QRect> runs;
    const DashBoundaries dashes(pattern, unitLength);
    if (!dashes.Valid() || lineWidth < 1 || clip.isEmpty() || right < left || bottom < top)
        return runs;

    const std::int64_t width = right - left;
    const std::int64_t height = bottom - top;
    const int w = lineWidth;
    if (width == 0 || height == 0) {
        // A collapsed outline is a single line walked from its top-left end.
        const Side line { width == 0, width == 0 ? left : top, w, width == 0 ? top : left, 1, width + height + w, 0 };
        AddRuns(line, dashes, clip, runs);
        return runs;
    }

    // Each corner block belongs to the side that starts there, so sides at least lineWidth long
    // don't overlap. A width of 10 and a height of 6 put the sides at distances 0, 10, 16 and 26
    // of a walk of 32.
    const Side sides[] = {
        { false, top, w, left, +1, width, 0 },
        { true, right, w, top, +1, height, width },
        { false, bottom, w, right + w - 1, -1, width, width + height },
        { true, left, w, bottom + w - 1, -1, height, 2 * width + height },
    };
    for (const Side& side : sides)
        AddRuns(side, dashes, clip, runs);
    return runs;
}

} // namespace gdiplus
