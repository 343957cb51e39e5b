#pragma once

// What the flat functions' handles point to. Private to the graphics library.

#include "gdiplus/Diagnostics.h"
#include "gdiplus/Matrix.h"
#include "gdiplus/Types.h"

#include <QImage>
#include <QTransform>

class QPainter;

namespace gdiplus {

// Counts itself in LiveObjectCount() for as long as it exists.
class LiveObject {
public:
    LiveObject();
    ~LiveObject();
    LiveObject(const LiveObject&) = delete;
    LiveObject& operator=(const LiveObject&) = delete;
};

} // namespace gdiplus

struct GpGraphics : gdiplus::LiveObject {
    explicit GpGraphics(QPainter& painter);
    ~GpGraphics();

    QPainter& painter;
    // Whatever the painter already maps from our page to its device, e.g. a widget's offset.
    QTransform pageToDevice;
    Matrix world;
};

struct GpImage : gdiplus::LiveObject {
    QImage pixels;
};

struct GpPen : gdiplus::LiveObject {
    ARGB color { 0xFF000000 };
    float width { 1.0f };
    GpUnit unit { UnitWorld };
    DashStyle dashStyle { DashStyleSolid };
};
