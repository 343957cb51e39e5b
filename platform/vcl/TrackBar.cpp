/*
 * Wraps a horizontal Qt slider, which itself holds the range and the position; only the tick style
 * is kept beside it. Values set from code, from a form description or by the user all end in the
 * slider, and its change signal leads to OnChange.
 */
#include "vcl/TrackBar.h"

#include "rtl/Translation.h"

#include "Dispatch.h"
#include "NamedValues.h"

#include <QSlider>

TTrackBar::TTrackBar(TComponent* AOwner)
    : TTrackBar(AOwner, new QSlider(Qt::Horizontal))
{
}

TTrackBar::TTrackBar(TComponent* AOwner, QSlider* slider)
    : TWinControl(AOwner, slider)
{
    slider->setRange(0, 10);
    slider->setSingleStep(1);
    slider->setPageStep(2);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    slider->setFocusPolicy(Qt::StrongFocus);
    // Connected after the defaults are set, so those cannot raise OnChange. The handler is looked
    // up at each signal and may be assigned later; Qt signals only a value that differs from the
    // last.
    QObject::connect(slider, &QSlider::valueChanged, slider, [this](int) {
        if (OnChange)
            DispatchSafely([this] { OnChange(this); });
    });
    SetBounds(0, 0, 150, 45);
}

QSlider* TTrackBar::Slider() const
{
    return static_cast<QSlider*>(Handle());
}

int TTrackBar::Min() const { return Slider()->minimum(); }
int TTrackBar::Max() const { return Slider()->maximum(); }
int TTrackBar::Position() const { return Slider()->value(); }

void TTrackBar::SetMin(int min)
{
    // Qt keeps the range valid by moving the other end: a minimum of 20 on 0 to 10 gives 20 to 20,
    // and the position follows to 20, which raises OnChange.
    Slider()->setMinimum(min);
}

void TTrackBar::SetMax(int max)
{
    Slider()->setMaximum(max);
}

void TTrackBar::SetPosition(int position)
{
    // Qt clamps to the present range, so the range must be set first: 50 on 0 to 10 becomes 10.
    Slider()->setValue(position);
}

void TTrackBar::SetTickStyle(TTickStyle tickStyle)
{
    m_tickStyle = tickStyle;
    Slider()->setTickPosition(tickStyle == tsNone ? QSlider::NoTicks : QSlider::TicksBelow);
}

bool TTrackBar::SetProperty(const String& name, const TDescriptionValue& value, TDescriptionContext& context)
{
    if (name == "Min")
        SetMin(value.AsInteger());
    else if (name == "Max")
        SetMax(value.AsInteger());
    else if (name == "Position")
        SetPosition(value.AsInteger());
    else if (name == "TickStyle")
        SetTickStyle(ReadNamed<TTickStyle>(value, { { "tsNone", tsNone }, { "tsAuto", tsAuto }, { "tsManual", tsManual } }, Tr("Layout", "tick style")));
    else if (name == "OnChange")
        OnChange = context.Method(value);
    else
        return TWinControl::SetProperty(name, value, context);
    return true;
}
