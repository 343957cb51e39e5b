#pragma once

namespace gdiplus::counters {

// What the picture reader has done, in all: the rows read of uncompressed 24-bit BMP files, and
// the pixels decoded of JPEG pictures.
inline long long bmpRowsRead = 0;
inline long long jpegPixelsDecoded = 0;

} // namespace gdiplus::counters
