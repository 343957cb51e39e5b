#pragma once

#include "vcl/Component.h"

#include <functional>

using TComponentFactory = std::function<TComponent*(TComponent* AOwner)>;

// Makes a class known by name to the reader of stored layouts.
void RegisterClass(const String& className, TComponentFactory factory);

// The factory of a class known by name (the library's own controls are always known), or an
// empty function.
TComponentFactory FindClass(const String& className);
