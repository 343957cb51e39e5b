#pragma once

#include "FileSnapshot.h"
#include "ReaderProtocol.h"
#include "RowMemory.h"
#include "RowSource.h"
#include "rtl/Types.h"

#include <QImage>
#include <QSize>

#include <memory>

namespace gdiplus {

// A picture as the picture reader holds it while the program draws it.
struct Picture {
    // A picture whose rows are read from its file only where a drawing samples them.
    std::unique_ptr<RowSource> rows;
    // A picture decoded whole, in the painter's format.
    std::unique_ptr<RowMemory> whole;
    // A JPEG is decoded only when it is drawn, at no more than the size it is drawn at, from its
    // file as it decodes; this is the picture's own size.
    std::unique_ptr<FileSnapshot> deferredJpegFile;
    QSize deferredJpegSize;
    // The format, as the readers name it: "bmp", "png", "jpeg", ...
    String formatName;
    // Why the file was refused, where more can be told than the status.
    reader::Refusal refusal {};
};

} // namespace gdiplus
