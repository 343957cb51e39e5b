#pragma once

#include "vcl/Control.h"
#include "vcl/Strings.h"

#include <memory>

class QComboBox;
class QObject;

enum TComboBoxStyle { csDropDown, csDropDownList };

// A drop-down list. OnChange fires when the user picks an item, never when code selects one.
class TComboBox : public TWinControl {
public:
    explicit TComboBox(TComponent* AOwner);
    ~TComboBox() override;

    String ClassName() const override { return "TComboBox"; }

    TStrings* Items() { return m_items.get(); }
    TComboBoxStyle Style() const { return m_style; }
    void SetStyle(TComboBoxStyle style);
    int ItemIndex() const;
    void SetItemIndex(int index);
    void SetText(const String& text);

    TNotifyEvent OnChange;

    bool SetProperty(const String& name, const TDescriptionValue& value, TDescriptionContext& context) override;

private:
    TComboBox(TComponent* AOwner, QComboBox* comboBox);
    QComboBox* ComboBox() const;
    void ApplyStyle();

    std::unique_ptr<TStrings> m_items;
    std::unique_ptr<QObject> m_firstShow;
    TComboBoxStyle m_style { csDropDown };
    bool m_shown { false };
    // What a list that can be typed into shows in its edit field, until it has one.
    String m_editText;
};
