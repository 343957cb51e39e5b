#pragma once

#include "vcl/CustomControl.h"

enum TBevelCut { bvNone, bvLowered, bvRaised };

class TCustomPanel : public TCustomControl {
public:
    explicit TCustomPanel(TComponent* AOwner);

    String ClassName() const override { return "TCustomPanel"; }

    TBevelCut BevelOuter() const { return m_bevelOuter; }
    void SetBevelOuter(TBevelCut bevel);
    bool SetProperty(const String& name, const TDescriptionValue& value, TDescriptionContext& context) override;

protected:
    // The outer bevel, then the face in the panel's colour. A panel shows no caption: it has none.
    void Paint() override;

private:
    TBevelCut m_bevelOuter { bvRaised };
};

class TPanel : public TCustomPanel {
public:
    using TCustomPanel::TCustomPanel;
    String ClassName() const override { return "TPanel"; }
};
