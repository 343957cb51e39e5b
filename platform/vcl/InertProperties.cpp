#include "InertProperties.h"

#include "rtl/Translation.h"
#include "vcl/Color.h"
#include "vcl/Control.h"
#include "vcl/Form.h"
#include "vcl/ReadError.h"

#include <algorithm>
#include <string_view>

namespace {

bool IsControl(const TComponent& component) { return dynamic_cast<const TControl*>(&component) != nullptr; }
bool IsForm(const TComponent& component) { return dynamic_cast<const TForm*>(&component) != nullptr; }

// The place of a control among its parent's children, which is where Tab reaches it: controls
// take the keyboard focus in the order they were made, and a layout makes them in its order.
int PlaceAmongSiblings(const TComponent& component)
{
    const auto* control = dynamic_cast<const TControl*>(&component);
    return control ? control->PlaceInParent() : -1;
}

struct InertProperty {
    std::string_view name;
    bool (*appliesTo)(const TComponent&);
    // Whether the value changes nothing; the text says which values those are.
    bool (*changesNothing)(const TComponent&, const TDescriptionValue&);
    String (*allowed)(const TComponent&);
};

const InertProperty kInertProperties[] = {
    // Text is Unicode here, and which characters a font can show is up to its own glyphs.
    { "Font.Charset", IsControl,
        [](const TComponent&, const TDescriptionValue& value) {
            const String& name = value.AsIdentifier();
            return name == "DEFAULT_CHARSET" || name == "ANSI_CHARSET" || name == "SHIFTJIS_CHARSET";
        },
        [](const TComponent&) { return String("DEFAULT_CHARSET, ANSI_CHARSET, SHIFTJIS_CHARSET"); } },
    // Controls draw their text in the palette's text colour, which this colour names.
    { "Font.Color", IsControl,
        [](const TComponent&, const TDescriptionValue& value) {
            TColor color = clBlack;
            return value.kind == TDescriptionValue::Kind::Identifier && IdentToColor(value.text.c_str(), color)
                && color == clWindowText;
        },
        [](const TComponent&) { return String("clWindowText"); } },
    // The order of the layout is the order of Tab already.
    { "TabOrder", IsControl,
        [](const TComponent& component, const TDescriptionValue& value) { return value.AsInteger() == PlaceAmongSiblings(component); },
        [](const TComponent& component) { return std::to_string(PlaceAmongSiblings(component)); } },
    // The form's OnCreate runs once the whole layout is read, which is what False asks.
    { "OldCreateOrder", IsForm, [](const TComponent&, const TDescriptionValue& value) { return !value.AsBoolean(); },
        [](const TComponent&) { return String("False"); } },
    // Layouts are in the pixels of the screen they are shown on; nothing is rescaled, which is
    // what False asks, and so the density and the text height that a layout was made with
    // change nothing either.
    { "Scaled", IsForm, [](const TComponent&, const TDescriptionValue& value) { return !value.AsBoolean(); },
        [](const TComponent&) { return String("False"); } },
    { "PixelsPerInch", IsForm, [](const TComponent&, const TDescriptionValue& value) { return value.AsInteger() > 0; },
        [](const TComponent&) { return Tr("Layout", "a positive number"); } },
    { "TextHeight", IsForm, [](const TComponent&, const TDescriptionValue& value) { return value.AsInteger() > 0; },
        [](const TComponent&) { return Tr("Layout", "a positive number"); } },
};

} // namespace

bool TakeInertProperty(const TComponent& component, const String& name, const TDescriptionValue& value)
{
    const auto* found = std::find_if(std::begin(kInertProperties), std::end(kInertProperties),
        [&](const InertProperty& property) { return property.name == name && property.appliesTo(component); });
    if (found == std::end(kInertProperties))
        return false;
    if (!found->changesNothing(component, value))
        throw EReadError(Args(Tr("Layout", "has no effect here, so it can only be %1"), { found->allowed(component) }));
    return true;
}
