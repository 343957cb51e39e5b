/*
 * Turns colour numbers into Qt colours and colour identifiers into numbers. A number whose top
 * byte is FF is looked up in the application's palette, with the window background as the
 * fallback.
 */
#include "vcl/Color.h"

#include <QApplication>
#include <QColor>
#include <QPalette>

#include <cstring>

QColor ColorToQColor(TColor color)
{
    if ((color & 0xFF000000) == 0xFF000000) {
        const QPalette palette = QApplication::palette();
        switch (color) {
        case clWindowText:
            return palette.color(QPalette::WindowText);
        case clBtnFace:
            return palette.color(QPalette::Window);
        }
        return palette.color(QPalette::Window);
    }
    // Red is the lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// Case matters, and color is left untouched when the name is not found.
bool IdentToColor(const char* name, TColor& color)
{
    static constexpr struct {
        const char* name;
        TColor color;
    } kNamedColors[] = {
        { "clBlack", clBlack },
        { "clWhite", clWhite },
        { "clWindowText", clWindowText },
        { "clBtnFace", clBtnFace },
    };
    for (const auto& named : kNamedColors) {
        if (std::strcmp(named.name, name) == 0) {
            color = named.color;
            return true;
        }
    }
    return false;
}
