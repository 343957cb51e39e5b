/*
 * Draws the visible part of a picture into memory just large enough for it. The painter keeps to
 * device coordinates, shifted so that the first pixel in view lands on the first pixel of the
 * memory, and the origin returned tells where that pixel belongs.
 */
#include "ReaderDrawing.h"

#include <QPainter>

namespace gdiplus::reader {

Drawn DrawInView(const QImage& picture, const StretchPlan& plan, const StretchPlace& place)
{
    Drawn drawn;
    // Rounded outwards to whole pixels: 10.2 to 20.5 across becomes 10 up to 21.
    const QRect inView = (place.onDevice & place.shown).toAlignedRect();
    if (plan.source.isEmpty() || inView.isEmpty())
        return drawn;
    // Opaque pictures cover every pixel in view, and are put down without blending.
    const QImage::Format format = picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    drawn.memory = RowMemory::TakeForDrawing(inView.width(), inView.height(), format);
    if (!drawn.memory) {
        drawn.outOfMemory = true;
        return drawn;
    }
    drawn.memory->HoldOnly({ { 0, inView.height() } });
    QImage target(drawn.memory->Row(0), inView.width(), inView.height(), drawn.memory->Image().bytesPerLine(), format);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(-inView.left(), -inView.top());
    painter.drawImage(plan.destination, picture, plan.source);
    drawn.origin = inView.topLeft();
    return drawn;
}

} // namespace gdiplus::reader
