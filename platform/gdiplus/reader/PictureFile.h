#pragma once

#include "gdiplus/Status.h"
#include "rtl/Types.h"

#include "Picture.h"
#include "StretchPlan.h"

#include <QImage>

namespace gdiplus {

// Reads the picture stored at path into image, in whatever format its content is. Only regular
// files are read, so a folder, a pipe or a device in the picture's place fails at once instead of
// blocking, and a file that another process changes while it is read fails with ObjectBusy: what
// is read is always one version of the file. An uncompressed 24-bit BMP is not decoded at all: its
// rows are read when they are drawn, so the cost of a paint follows what it draws, not the file's
// size; a PNG that is not interlaced is decoded row by row, as far down as it is drawn. A JPEG is
// only checked here and decoded by DecodeDeferredJpeg. Anything else is decoded whole, within what
// memory the program may use.
Status ReadPictureFile(const String& path, Picture& image);

// Decodes a deferred JPEG at the smallest size that still covers size (or whole, when size is
// empty or larger than the picture), in the painter's format: of the rows that a drawing at place
// samples, down to the last of them. Null when the file cannot be decoded after all, with status
// saying why: a JPEG whose data ends before its end is not drawn, as a BMP cut short is not.
// extent: the picture's extent in the pixels decoded (JpegRows.h).
std::unique_ptr<RowMemory> DecodeDeferredJpeg(const Picture& image, const QSize& size, const StretchPlace& place, Status& status,
    QSizeF& extent);

} // namespace gdiplus
