#include "vcl/Panel.h"

#include "rtl/Translation.h"

#include "NamedValues.h"
#include "windows/DeviceEdge.h"

#include <QPainter>
#include <QPalette>
#include <QWidget>


namespace {

TBevelCut ReadBevel(const TDescriptionValue& value)
{
    return ReadNamed<TBevelCut>(value, { { "bvNone", bvNone }, { "bvLowered", bvLowered }, { "bvRaised", bvRaised } }, Tr("Layout", "bevel"));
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

// Fills exactly the device pixels between the rectangle's edges, each edge on device pixel
// round(v), halves up. At a fractional pixel density an edge falls inside a device pixel, which a
// fill in logical pixels would leave to the window's background on one side or another.
void FillOwnDevicePixels(QPainter& painter, const QRect& rect, const QColor& color)
{
    const QTransform toDevice = painter.deviceTransform();
    const QPointF from = toDevice.map(QPointF(rect.left(), rect.top()));
    const QPointF to = toDevice.map(QPointF(rect.right() + 1, rect.bottom() + 1));
    const auto edge = [](qreal v) { return static_cast<int>(windows::DeviceEdge(v)); };
    const QRect device(QPoint(edge(from.x()), edge(from.y())), QPoint(edge(to.x()) - 1, edge(to.y()) - 1));
    painter.save();
    // Drawing in device pixels: undo what the painter adds to its own transform.
    painter.setWorldTransform(toDevice.inverted() * painter.worldTransform());
    painter.fillRect(device, color);
    painter.restore();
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
    const QPalette palette = Widget()->palette();
    QRect rect(0, 0, ClientWidth(), ClientHeight());
    DrawBevel(painter, palette, m_bevelOuter, rect);
    if (!ParentBackground() || ControlStyle().Contains(csOpaque))
        FillOwnDevicePixels(painter, rect, ColorToQColor(Color()));
}
