#pragma once

#include "gdiplus/Status.h"
#include "rtl/Types.h"

struct GpImage;

namespace gdiplus {

// Reads the picture stored at path into image, in whatever format its content is. Only regular
// files are read, so a folder, a pipe or a device in the picture's place fails at once instead of
// blocking. An uncompressed 24-bit BMP is not decoded at all: its rows are drawn from the mapped
// file, so the cost of a paint follows what it draws, not the file's size.
Status ReadPictureFile(const String& path, GpImage& image);

} // namespace gdiplus
