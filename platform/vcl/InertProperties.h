#pragma once

// Properties of stored layouts that have no effect here. A layout property is either implemented
// by the component that takes it or listed here with why it changes nothing; a listed one is
// taken only with the values for which that holds. Anything else is a read error that names its
// line and property. Private to the library.

#include "vcl/DescriptionValue.h"

class TComponent;

// True when the property is listed for this component and its value changes nothing; raises
// EReadError when it is listed but the value would ask for an effect; false when not listed.
bool TakeInertProperty(const TComponent& component, const String& name, const TDescriptionValue& value);
