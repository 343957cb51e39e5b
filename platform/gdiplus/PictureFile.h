#pragma once

#include "gdiplus/Status.h"
#include "rtl/Types.h"

#include <QImage>

namespace gdiplus {

// Reads the picture stored at path, in whatever format its content is. Only regular files are
// read, so a folder, a pipe or a device in the picture's place fails at once instead of blocking.
Status ReadPictureFile(const String& path, QImage& picture);

} // namespace gdiplus
