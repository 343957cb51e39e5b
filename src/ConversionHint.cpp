#include "ConversionHint.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

String Point(TGPPointF point)
{
    return "(" + FormatCoordinate(point.X) + ", " + FormatCoordinate(point.Y) + ")";
}

String PointOrNone(const std::optional<TGPPointF>& point)
{
    return point ? Point(*point) : String("-");
}

// Why a picture was not drawn, as the learner can act on it.
String Reason(Status result)
{
    switch (result) {
    case FileNotFound:
        return "ファイルがありません";
    case AccessDenied:
        return "ファイルを読む権限がありません";
    case Win32Error:
        return "ファイルを読めません";
    case UnknownImageFormat:
        return "絵として読めるファイルではありません";
    case OutOfMemory:
        return "大きすぎて、このプログラムが使えるメモリに収まりません";
    case ObjectBusy:
        return "読んでいる間にファイルが変わりました";
    case Aborted:
        return "ファイルの保存先が応答しません";
    default:
        return "描けませんでした";
    }
}

String Uppercase(String text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

String PictureLine(const std::optional<TPictureReport>& picture)
{
    if (!picture)
        return "絵: -";
    if (picture->Result != Ok)
        return "絵: " + picture->FileName + " は描けません (" + Reason(picture->Result) + ")";
    return "絵: " + picture->FileName + " (" + std::to_string(picture->Width) + " × " + std::to_string(picture->Height)
        + " ピクセル, " + Uppercase(picture->Format) + ")";
}

} // namespace

String FormatCoordinate(Single value)
{
    if (!std::isfinite(value))
        return "-";
    // to_chars writes "." whatever the user's locale, as the scale list's own items do.
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::fixed, 2);
    String formatted(text, written.ptr);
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
        text += "ポインタ: ページ " + Point(*hint.PointerPage) + " ← ワールド " + PointOrNone(hint.PointerWorld) + "\n";
    else
        text += "ポインタ: -\n";
    text += PictureLine(hint.Picture);
    return text;
}
