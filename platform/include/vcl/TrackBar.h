#pragma once

#include "vcl/Control.h"

class QSlider;

enum TTickStyle { tsNone, tsAuto, tsManual };

// A horizontal slider over a range of integers. OnChange follows every change of the position,
// whoever made it; writing the position it already has changes nothing and fires nothing.
class TTrackBar : public TWinControl {
public:
    explicit TTrackBar(TComponent* AOwner);

    String ClassName() const override { return "TTrackBar"; }

    int Min() const;
    void SetMin(int min);
    int Max() const;
    void SetMax(int max);
    int Position() const;
    void SetPosition(int position);
    TTickStyle TickStyle() const { return m_tickStyle; }
    void SetTickStyle(TTickStyle tickStyle);
    bool ShowSelRange() const { return m_showSelRange; }
    void SetShowSelRange(bool showSelRange) { m_showSelRange = showSelRange; }

    TNotifyEvent OnChange;

    bool SetProperty(const String& name, const TDescriptionValue& value, TDescriptionContext& context) override;

private:
    TTrackBar(TComponent* AOwner, QSlider* slider);
    QSlider* Slider() const;

    TTickStyle m_tickStyle { tsAuto };
    bool m_showSelRange { true };
};
