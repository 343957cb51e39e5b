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

struct GpImage : gdiplus::LiveObject {
    GpImage() = default;
    ~GpImage();
    // The picture as drawn, over the memory the reader handed over: only the rows and columns
    // sampled of a picture read by rows.
    const QImage& Picture() const;

    // The file is read at the first call that needs it, its first drawing, so that the picture
    // and what the drawing needs of it come in one request. Until then, the path; after, whether
    // it was read, and why not.
    String unreadPath;
    bool read { true };
    Status status { Ok };

    // The reader's picture, until the image goes.
    gdiplus::reader::PictureId picture { 0 };
    gdiplus::reader::Pixels pixels { gdiplus::reader::Pixels::None };
    QSize size;
    std::unique_ptr<gdiplus::MappedPixels> memory;
    // The format, as the readers name it: "bmp", "png", "jpeg", ...
    String formatName;
};

struct GpPen : gdiplus::LiveObject {
    ARGB color { 0xFF000000 };
    float width { 1.0f };
    GpUnit unit { UnitWorld };
    DashStyle dashStyle { DashStyleSolid };
};

namespace gdiplus {

// What the drawing that an image was read with needs of it: whether it came, and a JPEG's pixels
// at the drawn size.
struct DrawingRead {
    Status status { GenericError };
    std::unique_ptr<MappedPixels> decoded;
    QSizeF decodedExtent;
};

// Reads the image's file, once: with a drawing, also what the drawing needs, in the same
// request. The image's status: whether it was read, and why not.
Status ReadImage(GpImage& image, const reader::Drawing* drawing = nullptr, DrawingRead* drawn = nullptr);

} // namespace gdiplus
