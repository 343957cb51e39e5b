#pragma once

// What the flat functions' handles point to. Private to the graphics library.

#include "FileSnapshot.h"
#include "HeldMemory.h"
#include "RowSource.h"
#include "LiveObject.h"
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
    // The picture as drawn: its rows read from the file when drawn, or decoded whole.
    const QImage& Picture() const { return rows ? rows->Rows() : pixels; }

    // A picture whose rows are read from its file only where a drawing samples them.
    std::unique_ptr<gdiplus::RowSource> rows;
    // A picture decoded whole, in the painter's format, and the account of its memory.
    QImage pixels;
    gdiplus::held::Hold pixelsHeld;
    // A JPEG is decoded only when it is drawn, at no more than the size it is drawn at, from its
    // file as it decodes; until then pixels is null and this is the picture's own size.
    std::unique_ptr<gdiplus::FileSnapshot> deferredJpegFile;
    QSize deferredJpegSize;
    // The format, as the readers name it: "bmp", "png", "jpeg", ...
    String formatName;
};

struct GpPen : gdiplus::LiveObject {
    ARGB color { 0xFF000000 };
    float width { 1.0f };
    GpUnit unit { UnitWorld };
    DashStyle dashStyle { DashStyleSolid };
};
