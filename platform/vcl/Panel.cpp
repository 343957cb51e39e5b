#include "vcl/Panel.h"

#include "vcl/NamedValues.h"

#include <QPainter>
#include <QPalette>
#include <QWidget>

namespace {

TBevelCut ReadBevel(const TDescriptionValue& value)
{
    return ReadNamed<TBevelCut>(value, { { "bvNone", bvNone }, { "bvLowered", bvLowered }, { "bvRaised", bvRaised } }, "ベベル");
}

// Draws a one-pixel bevel along the inside of rect and shrinks rect by it.
void DrawBevel(QPainter& painter, const QPalette& palette, TBevelCut cut, QRect& rect)
{
    if (cut == bvNone || rect.isEmpty())
        return;
    const QColor light = palette.color(QPalette::Light);
    const QColor dark = palette.color(QPalette::Dark);
    const QColor topLeft = cut == bvRaised ? light : dark;
    const QColor bottomRight = cut == bvRaised ? dark : light;
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), topLeft);
    painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), topLeft);
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), bottomRight);
    painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), bottomRight);
    rect.adjust(1, 1, -1, -1);
}

} // namespace

TCustomPanel::TCustomPanel(TComponent* AOwner)
    : TCustomControl(AOwner)
{
    SetControlStyle(ControlStyle() << csAcceptsControls);
    SetBounds(0, 0, 185, 41);
}

void TCustomPanel::SetBevelOuter(TBevelCut bevel)
{
    if (bevel == m_bevelOuter)
        return;
    m_bevelOuter = bevel;
    Invalidate();
}

bool TCustomPanel::SetProperty(const String& name, const TDescriptionValue& value, TDescriptionContext& context)
{
    if (name == "BevelOuter")
        SetBevelOuter(ReadBevel(value));
    else
        return TCustomControl::SetProperty(name, value, context);
    return true;
}

void TCustomPanel::Paint()
{
    HDC dc = Canvas()->Handle();
    if (!dc || !dc->painter)
        return;
    QPainter& painter = *dc->painter;
    const QPalette palette = Widget() ? Widget()->palette() : QPalette();
    QRect rect(0, 0, ClientWidth(), ClientHeight());
    DrawBevel(painter, palette, m_bevelOuter, rect);
    if (!ParentBackground() || ControlStyle().Contains(csOpaque)) {
        // Without bevels the face reaches past the edges: at a fractional pixel density an edge
        // can fall inside a device pixel that is still the panel's, and the painter keeps the
        // fill to the panel's own pixels.
        const QRect face = rect == QRect(0, 0, ClientWidth(), ClientHeight()) ? rect.adjusted(-1, -1, 1, 1) : rect;
        Canvas()->Brush.Color = Color();
        Canvas()->FillRect(Rect(face.left(), face.top(), face.right() + 1, face.bottom() + 1));
    }
}
