#include "vcl/Font.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <algorithm>

#include <cstdlib>

namespace {

// The Windows families that forms store, and the families installed in their place.
constexpr struct {
    const char* stored;
    const char* installed;
} kSubstitutes[] = {
    { "ＭＳ Ｐゴシック", "IPAPGothic" },
    { "MS PGothic", "IPAPGothic" },
    { "ＭＳ ゴシック", "IPAGothic" },
    { "MS Gothic", "IPAGothic" },
};

QString InstalledInPlaceOf(const QString& stored)
{
    for (const auto& substitute : kSubstitutes)
        if (stored.compare(QString::fromUtf8(substitute.stored), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(substitute.installed);
    return {};
}

} // namespace

QFont TFont::ToQFont() const
{
    const QString stored = QString::fromStdString(Name);
    QFont font(stored);
    // A Windows family is asked for by the family installed in its place, then by its own name:
    // Qt, not finding the first family it is asked for, sorts every fallback fontconfig offers
    // before it tries the next, which cost the first paint two milliseconds.
    if (const QString installed = InstalledInPlaceOf(stored); !installed.isEmpty())
        font.setFamilies({ installed, stored });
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
    for (const auto& substitute : kSubstitutes) {
        const QString stored = QString::fromUtf8(substitute.stored);
        if (!QFont::substitutes(stored).contains(QString::fromUtf8(substitute.installed)))
            QFont::insertSubstitution(stored, QString::fromUtf8(substitute.installed));
    }
}
