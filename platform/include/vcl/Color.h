#pragma once

#include <cstdint>

class QColor;

// A colour as 0x00BBGGRR, or one of the system's colours (high byte 0xFF, low byte its index).
using TColor = std::uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clWindowText = 0xFF000008;
constexpr TColor clBtnFace = 0xFF00000F;

// The colour that TColor stands for on this desktop.
QColor ColorToQColor(TColor color);

// The colour of a stored name such as "clWhite"; false if the name is not known.
bool IdentToColor(const char* name, TColor& color);
