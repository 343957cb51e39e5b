#include "vcl/Font.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <algorithm>

#include <cstdlib>

QFont TFont::ToQFont() const
{
    QFont font(QString::fromStdString(Name));
    // A positive height includes the internal leading, about a fifth of the cell.
    font.setPixelSize(Height < 0 ? -Height : std::max(1, Height * 4 / 5));
    font.setBold(Style.Contains(fsBold));
    font.setItalic(Style.Contains(fsItalic));
    font.setUnderline(Style.Contains(fsUnderline));
    font.setStrikeOut(Style.Contains(fsStrikeOut));
    return font;
}

void InstallFontSubstitutions()
{
    static constexpr struct {
        const char* stored;
        const char* installed;
    } kSubstitutes[] = {
        { "ＭＳ Ｐゴシック", "IPAPGothic" },
        { "MS PGothic", "IPAPGothic" },
        { "ＭＳ ゴシック", "IPAGothic" },
        { "MS Gothic", "IPAGothic" },
    };
    for (const auto& substitute : kSubstitutes) {
        const QString stored = QString::fromUtf8(substitute.stored);
        if (!QFont::substitutes(stored).contains(QString::fromUtf8(substitute.installed)))
            QFont::insertSubstitution(stored, QString::fromUtf8(substitute.installed));
    }
}
