#pragma once

#include "vcl/Color.h"
#include "vcl/Set.h"

#include "rtl/Types.h"

class QFont;

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = Set<TFontStyle>;

using TFontCharset = int;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset SHIFTJIS_CHARSET = 128;

struct TFont {
    String Name { "Sans Serif" };
    // Negative: the height of the characters in pixels; positive: the height of the whole cell.
    int Height { -12 };
    TColor Color { clWindowText };
    TFontCharset Charset { DEFAULT_CHARSET };
    TFontStyles Style;

    QFont ToQFont() const;
};

// Teaches the font matcher the installed families that stand in for the names stored layouts use.
void InstallFontSubstitutions();
