#pragma once

namespace gdiplus {

// How many graphics, image and pen objects exist right now.
int LiveObjectCount();

} // namespace gdiplus
