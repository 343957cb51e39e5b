#pragma once

#include "vcl/CustomControl.h"

enum TBevelCut { bvNone, bvLowered, bvRaised };

class TCustomPanel : public TCustomControl {
public:
    explicit TCustomPanel(TComponent* AOwner);

    String ClassName() const override { return "TCustomPanel"; }

    TBevelCut BevelOuter() const { return m_bevelOuter; }
    void SetBevelOuter(TBevelCut bevel);
    TBevelCut BevelInner() const { return m_bevelInner; }
    void SetBevelInner(TBevelCut bevel);
    const String& Caption() const { return m_caption; }
    void SetCaption(const String& caption);

    // A panel shows its name until it is given a caption of its own.
    void SetName(const String& name) override;

    bool SetProperty(const String& name, const TDescriptionValue& value, TDescriptionContext& context) override;

protected:
    // Bevels, then the face in the panel's colour, then the caption in the middle.
    void Paint() override;

private:
    TBevelCut m_bevelOuter { bvRaised };
    TBevelCut m_bevelInner { bvNone };
    String m_caption;
};

class TPanel : public TCustomPanel {
public:
    using TCustomPanel::TCustomPanel;
    String ClassName() const override { return "TPanel"; }
};
