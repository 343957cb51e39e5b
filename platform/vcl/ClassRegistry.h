#pragma once

#include "vcl/Component.h"

#include <functional>

using TComponentFactory = std::function<TComponent*(TComponent* AOwner)>;

// The factory of one of the library's controls, known to the reader of stored layouts by its class
// name, or an empty function.
TComponentFactory FindClass(const String& className);
