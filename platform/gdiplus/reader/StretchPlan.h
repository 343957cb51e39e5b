#pragma once

// What stretching a picture onto the device takes of it: which source pixels reach the part of
// the device in view, where they go, and which of its rows and columns the painter samples. The
// picture reader works it out before it reads a picture by rows, and draws with the same plan.

#include "ReaderProtocol.h"
#include "RowMemory.h"

#include <QRectF>
#include <QSize>

#include <type_traits>
#include <vector>

namespace gdiplus {

struct StretchPlan {
    // In the picture's pixels, and on the device; empty when none of the picture is in view.
    QRectF source;
    QRectF destination;
};

// picture: the picture's extent in its pixels, which a picture decoded at a reduced scale (a
// JPEG) may cover in part of its last row and column.
StretchPlan PlanStretch(const StretchPlace& place, const QSizeF& picture);

// The rows and the columns of the picture that drawing the plan samples.
std::vector<Span> SampledRows(const StretchPlan& plan, const StretchPlace& place);
std::vector<Span> SampledColumns(const StretchPlan& plan, const StretchPlace& place);

} // namespace gdiplus
