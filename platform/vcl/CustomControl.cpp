#include "vcl/CustomControl.h"

#include "vcl/ControlWidget.h"
#include "vcl/Dispatch.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

TCustomControl::TCustomControl(TComponent* AOwner)
    : TCustomControl(AOwner, new ControlWidget)
{
}

TCustomControl::TCustomControl(TComponent* AOwner, ControlWidget* widget)
    : TWinControl(AOwner, widget)
{
    widget->onPaint = [this] { PaintWindow(); };
    widget->onResize = [this] { Resized(); };
    widget->setMouseTracking(true);
    widget->onMouseMove = [this](QMouseEvent* event) {
        TShiftState shift;
        if (event->modifiers() & Qt::ShiftModifier)
            shift << ssShift;
        if (event->modifiers() & Qt::AltModifier)
            shift << ssAlt;
        if (event->modifiers() & Qt::ControlModifier)
            shift << ssCtrl;
        if (event->buttons() & Qt::LeftButton)
            shift << ssLeft;
        if (event->buttons() & Qt::RightButton)
            shift << ssRight;
        if (event->buttons() & Qt::MiddleButton)
            shift << ssMiddle;
        const QPoint at = event->position().toPoint();
        DispatchSafely([this, shift, at] { MouseMove(shift, at.x(), at.y()); });
    };
    widget->onMouseLeave = [this] { DispatchSafely([this] { MouseLeave(); }); };
    widget->onFocusIn = [this] { DispatchSafely([this] { DoEnter(); }); };
    widget->onFocusOut = [this] { DispatchSafely([this] { DoExit(); }); };
}

void TCustomControl::SetControlStyle(TControlStyle style)
{
    TWinControl::SetControlStyle(style);
    // An opaque control covers all of its area, so nothing needs to be drawn under it first.
    if (Widget())
        Widget()->setAttribute(Qt::WA_OpaquePaintEvent, style.Contains(csOpaque));
}

void TCustomControl::PaintWindow()
{
    QWidget* widget = Widget();
    // Qt composes every widget off-screen, at the screen's pixel density, before it shows it: that
    // already is the double buffer, unless the widget was asked to paint straight on the screen.
    if (!DoubleBuffered() || !widget->testAttribute(Qt::WA_PaintOnScreen)) {
        QPainter painter(widget);
        PaintOn(painter);
        return;
    }
    // Composed off-screen at the screen's pixel density, then shown in one copy.
    const qreal ratio = widget->devicePixelRatioF();
    const QSize size(static_cast<int>(std::ceil(widget->width() * ratio)), static_cast<int>(std::ceil(widget->height() * ratio)));
    // An opaque control needs no alpha, and an opaque buffer is copied out without blending.
    const QImage::Format format = ControlStyle().Contains(csOpaque) ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    if (m_buffer.size() != size || m_buffer.devicePixelRatio() != ratio || m_buffer.format() != format) {
        m_buffer = QImage(size, format);
        if (m_buffer.isNull())
            return;
        m_buffer.setDevicePixelRatio(ratio);
    }
    if (!ControlStyle().Contains(csOpaque))
        m_buffer.fill(Qt::transparent);
    {
        QPainter painter(&m_buffer);
        PaintOn(painter);
    }
    QPainter painter(widget);
    painter.drawImage(QPointF(0, 0), m_buffer);
}

void TCustomControl::PaintOn(QPainter& painter)
{
    DeviceContext context { &painter };
    m_canvas.SetHandle(&context);
    DispatchSafely([this] { Paint(); });
    m_canvas.SetHandle(nullptr);
}
