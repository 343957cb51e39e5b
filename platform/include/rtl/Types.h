#pragma once

#include <string>

// Texts are UTF-8 throughout the program and the platform layer.
using String = std::string;

// The 32-bit IEEE floating-point number.
using Single = float;
