/*
 * Maps stored class names to functions that create the control for a given owner; FindClass hands
 * out a copy of the match.
 */
#include "ClassRegistry.h"

#include "vcl/ComboBox.h"
#include "vcl/Panel.h"
#include "vcl/TrackBar.h"

#include <map>

namespace {

const std::map<String, TComponentFactory>& Classes()
{
    // Built on the first call, so lookups during static initialisation also find it filled.
    static const std::map<String, TComponentFactory> classes {
        { "TComboBox", [](TComponent* owner) -> TComponent* { return new TComboBox(owner); } },
        { "TPanel", [](TComponent* owner) -> TComponent* { return new TPanel(owner); } },
        { "TTrackBar", [](TComponent* owner) -> TComponent* { return new TTrackBar(owner); } },
    };
    return classes;
}

} // namespace

TComponentFactory FindClass(const String& className)
{
    const auto found = Classes().find(className);
    return found == Classes().end() ? TComponentFactory {} : found->second;
}
