#pragma once

// What the flat functions' handles point to. Private to the graphics library.

#include "LiveObject.h"
#include "MappedPixels.h"
#include "ReaderClient.h"
#include "gdiplus/Matrix.h"
#include "gdiplus/Types.h"

#include <QImage>
#include <QTransform>

#include <memory>

class QPainter;

struct GpGraphics : gdiplus::LiveObject {
    explicit GpGraphics(QPainter& painter);
    ~GpGraphics();

    QPainter& painter;
    // Whatever the painter already maps from our page to its device, e.g. a widget's offset.
    QTransform pageToDevice;
    // From the page to the device's own pixels, and the painter transform that draws in those.
    QTransform deviceFromPage;
    QTransform deviceToPainter;
    Matrix world;
};

// An image names its file: each drawing has the reader draw it afresh from the file, in one
// request that also describes it. The file is first read at the first call that needs it, its
// first drawing, so that a paint asks once; from then on, whether it was read and why not, its size
// and format are what that first reading found.
struct GpImage : gdiplus::LiveObject {
    String path;
    bool read { true };
    Status status { Ok };
    QSize size;
    // The format, as the readers name it: "bmp", "png", "jpeg", ...
    String formatName;
    // Why the last reading or drawing of it failed, where more can be told than the status.
    ImageRefusal refusal;
};

struct GpPen : gdiplus::LiveObject {
    ARGB color { 0xFF000000 };
    float width { 1.0f };
    GpUnit unit { UnitWorld };
    DashStyle dashStyle { DashStyleSolid };
};

namespace gdiplus {

// Reads the image's file once, when it was not read yet: the image's status, whether it was read
// and why not.
Status ReadImage(GpImage& image);
// Has the reader draw the image and describe it, when it was not read yet, in one request.
reader::Description DrawnImage(GpImage& image, const reader::Drawing& drawing);

} // namespace gdiplus
