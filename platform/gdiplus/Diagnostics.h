#pragma once

namespace gdiplus {

// How many graphics, image and pen objects exist right now.
int LiveObjectCount();

// How many picture rows have been read from uncompressed 24-bit BMP files, in all: what drawing
// such pictures has touched of their files.
long long BmpRowsRead();

// Whether a graphics session is open.
bool SessionIsOpen();

} // namespace gdiplus
