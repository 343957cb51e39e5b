#pragma once

#include "vcl/Component.h"

// Reads a stored layout in text form into root: creates the components it lists by class name
// (owned by root, and parented to the object that encloses them), sets their properties, and binds
// root's published fields and handlers by name. Raises EReadError naming source, line and property.
void ReadComponentDescription(const String& text, const String& source, TComponent* root);
