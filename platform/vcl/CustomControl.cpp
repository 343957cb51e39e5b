#include "vcl/CustomControl.h"

#include "ControlWidget.h"
#include "Dispatch.h"
#include "windows/Invalidate.h"

#include <QMouseEvent>
#include <QPainter>

TCustomControl::TCustomControl(TComponent* AOwner)
    : TCustomControl(AOwner, new ControlWidget)
{
}

TCustomControl::TCustomControl(TComponent* AOwner, ControlWidget* widget)
    : TWinControl(AOwner, widget)
{
    widget->onPaint = [this] { PaintWindow(); };
    widget->onResize = [this] { DispatchSafely([this] { Resized(); }); };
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
    widget->onMouseLeave = [this] {
        PointerLeft();
        DispatchSafely([this] { MouseLeave(); });
    };
    widget->onToolTip = [this] { return ShowHintForPointer(); };
    widget->onFocusIn = [this] { DispatchSafely([this] { DoEnter(); }); };
    widget->onFocusOut = [this] { DispatchSafely([this] { DoExit(); }); };
}

void TCustomControl::SetControlStyle(TControlStyle style)
{
    TWinControl::SetControlStyle(style);
    // An opaque control covers all of its area, so nothing needs to be drawn under it first.
    Widget()->setAttribute(Qt::WA_OpaquePaintEvent, style.Contains(csOpaque));
}

// Qt composes every widget off-screen, at the screen's pixel density, before it shows it: that
// already is the double buffer, so a double-buffered control paints straight into it.
void TCustomControl::PaintWindow()
{
    QPainter painter(Widget());
    PaintOn(painter);
}

void TCustomControl::PaintOn(QPainter& painter)
{
    DeviceContext context { &painter };
    const PaintingWindow window(Widget());
    m_canvas.SetHandle(&context);
    const PaintInProgress painting;
    DispatchSafely([this] { Paint(); });
    m_canvas.SetHandle(nullptr);
}
