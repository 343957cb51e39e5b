#pragma once

#include "FileSnapshot.h"
#include "RowMemory.h"
#include "StretchPlan.h"
#include "gdiplus/Status.h"

#include <QSize>

#include <memory>

namespace gdiplus {

// Decodes a JPEG at the smallest of the decoder's own scales (1/8 to 8/8) that still covers size
// (whole, when size is empty or larger), row by row, into memory in the painter's format: only the
// rows that a drawing at place samples are kept, and decoding stops after the last of them. The
// rest of the file is still read through for its end: a JPEG cut short is not drawn. Null when the
// picture is not drawn, with status saying why. CMYK pictures are converted as Qt's reader
// converts them. extent: the whole
// picture's extent in the decoded pixels, its size times the scale, which the last row and column
// may cover only in part.
std::unique_ptr<RowMemory> DecodeJpegRows(FileSnapshot& file, const QSize& size, const StretchPlace& place, Status& status,
    QSizeF& extent);

// Whether the file holds every scan of its JPEG whole, whatever follows them: a camera's file may
// end without the end-of-image marker, and is not cut short for that.
bool JpegScansComplete(FileSnapshot& file);

} // namespace gdiplus
