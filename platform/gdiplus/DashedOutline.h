#pragma once

#include <QRect>

#include <cstdint>
#include <vector>

namespace gdiplus {

// The device pixels of a rectangle outline whose lines, lineWidth device pixels wide, start at
// columns left and right and rows top and bottom: the left line covers columns left ..
// left + lineWidth - 1, the right line right .. right + lineWidth - 1, and likewise the top and
// bottom lines. The outline is walked clockwise from its top-left corner without restarting at the
// corners, and pattern (alternating lengths of on and off, starting with on, in units of
// unitLength device pixels) decides which pixels are drawn: a boundary at t units lies at device
// distance round(t * unitLength) along the walk, and every dash covers its line's whole width.
// Returns the drawn runs that lie inside clip, as rectangles of pixels.
std::vector<QRect> DashedOutlineRuns(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
    int lineWidth, const std::vector<int>& pattern, double unitLength, const QRect& clip);

} // namespace gdiplus
