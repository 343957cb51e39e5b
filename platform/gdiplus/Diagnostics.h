#pragma once

namespace gdiplus {

// How many graphics, image and pen objects exist right now.
int LiveObjectCount();

// Whether a graphics session is open.
bool SessionIsOpen();

} // namespace gdiplus
