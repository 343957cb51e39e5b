#include "Objects.h"

#include <QPainter>

GpGraphics::GpGraphics(QPainter& painter_)
    : painter(painter_)
{
    painter.save();
    pageToDevice = painter.transform();
    deviceFromPage = painter.deviceTransform();
    deviceToPainter = deviceFromPage.inverted() * pageToDevice;
    // Pixel-exact drawing: aliased edges, pixel centres on integer coordinates, bilinear stretching.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

GpGraphics::~GpGraphics()
{
    painter.restore();
}
