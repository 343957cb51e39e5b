#pragma once

#include "rtl/Types.h"

// What --help prints, for the program named so.
String UsageText(const String& program);
