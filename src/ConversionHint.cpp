#include "ConversionHint.h"

#include <cmath>
#include <cstdio>

namespace {

String Point(TGPPointF point)
{
    return "(" + FormatCoordinate(point.X) + ", " + FormatCoordinate(point.Y) + ")";
}

String PointOrNone(const std::optional<TGPPointF>& point)
{
    return point ? Point(*point) : String("-");
}

} // namespace

String FormatCoordinate(Single value)
{
    if (!std::isfinite(value))
        return "-";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    String formatted = text;
    while (formatted.back() == '0')
        formatted.pop_back();
    if (formatted.back() == '.')
        formatted.pop_back();
    return formatted == "-0" ? "0" : formatted;
}

String ConversionHintText(const TConversionHint& hint)
{
    const TGPPointF worldCorners[2] = { MakePoint(0.0f, 0.0f), MakePoint(100.0f, 100.0f) };
    String text = "ワールド変換: ページ = ワールド × " + FormatCoordinate(hint.Scale) + " + "
        + Point(MakePoint(hint.XLocation, hint.YLocation)) + "\n";
    text += "角の変換 (ワールド → ページ):\n";
    for (int i = 0; i < 2; ++i) {
        const std::optional<TGPPointF> converted = hint.PageCorners ? std::optional((*hint.PageCorners)[i]) : std::nullopt;
        text += "  " + Point(worldCorners[i]) + " → " + PointOrNone(converted) + "\n";
    }
    if (hint.PointerPage)
        text += "ポインタ: ページ " + Point(*hint.PointerPage) + " ← ワールド " + PointOrNone(hint.PointerWorld);
    else
        text += "ポインタ: -";
    return text;
}
