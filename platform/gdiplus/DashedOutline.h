#pragma once

#include <QRect>

#include <cstdint>
#include <vector>

namespace gdiplus {

// The pixels of a 1-pixel rectangle outline whose lines lie on columns left and right and rows top
// and bottom. The outline is walked clockwise from the top-left pixel, without restarting at the
// corners, and pattern (alternating lengths of on and off pixels, starting with on) decides which
// pixels are drawn. Returns the drawn runs that lie inside clip, as rectangles of pixels.
std::vector<QRect> DashedOutlineRuns(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
    const std::vector<int>& pattern, const QRect& clip);

} // namespace gdiplus
