#pragma once

#include "vcl/Canvas.h"
#include "vcl/Control.h"

class QPainter;

enum TShiftKind { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle };
using TShiftState = Set<TShiftKind>;
class ControlWidget;

// A control that paints itself: the library calls Paint with Canvas bound to the device context
// of the area being painted.
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* AOwner);

    String ClassName() const override { return "TCustomControl"; }

    TCanvas* Canvas() { return &m_canvas; }

    void SetControlStyle(TControlStyle style) override;

protected:
    virtual void Paint() { }
    // The pointer moved over the control, to (X, Y) in its client coordinates.
    virtual void MouseMove(TShiftState /*Shift*/, int /*X*/, int /*Y*/) { }
    // The pointer left the control.
    virtual void MouseLeave() { }
    // The control got, or lost, the keyboard focus.
    virtual void DoEnter() { }
    virtual void DoExit() { }

private:
    TCustomControl(TComponent* AOwner, ControlWidget* widget);
    void PaintWindow();
    void PaintOn(QPainter& painter);

    TCanvas m_canvas;
};
