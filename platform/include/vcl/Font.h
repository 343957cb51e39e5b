#pragma once

#include "vcl/Set.h"

#include "rtl/Types.h"

class QFont;

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = Set<TFontStyle>;

struct TFont {
    String Name { "Sans Serif" };
    // Negative: the height of the characters in pixels; positive: the height of the whole cell.
    int Height { -12 };
    TFontStyles Style;

    QFont ToQFont() const;
};

// Teaches the font matcher the installed families that stand in for the names stored layouts use.
void InstallFontSubstitutions();
