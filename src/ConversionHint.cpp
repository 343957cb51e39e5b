/*
 * Turns the state of the last paint into the multi-line text that the view shows as its tooltip
 * and that its accessible role offers to screen readers. ConversionHintText builds the lines from
 * top to bottom, and the helpers above it each word one piece: a point, a reason, the picture's
 * line. Every coordinate passes through FormatCoordinate, so all numbers look alike. The code
 * keeps no state: the text depends only on the hint and on the language that Tr finds.
 */
#include "ConversionHint.h"

#include "rtl/Translation.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

String Point(TGPPointF point)
{
    // Appended rather than "(" + ...: GCC 12 sees a false overlap in that at -O3 (-Wrestrict).
    String text = "(";
    text += FormatCoordinate(point.X);
    text += ", ";
    text += FormatCoordinate(point.Y);
    text += ")";
    return text;
}

String PointOrNone(const std::optional<TGPPointF>& point)
{
    return point ? Point(*point) : String("-");
}

// Why a picture was not drawn, where its reader told more than the status: what the file lacks.
std::optional<String> RefusalReason(const ImageRefusal& refusal)
{
    switch (refusal.kind) {
    case RefusalKind::NotAPicture:
        return Tr("Readout", "the file is not a picture");
    case RefusalKind::CutShort:
        // The counts are given only when they show a shortfall, such as 1000 of 5000 bytes; with
        // equal or unset counts the sentence would contradict itself, so the plainer text follows.
        if (refusal.promised > refusal.present)
            return Args(Tr("Readout", "the file is cut short: it holds %1 of the %2 bytes its header promises"),
                { std::to_string(refusal.present), std::to_string(refusal.promised) });
        return Tr("Readout", "the file is cut short: its pixels end early");
    case RefusalKind::TooManyPixels:
        return Args(Tr("Readout", "%1 pixels, more than the memory this program may use holds"), { std::to_string(refusal.pixels) });
    case RefusalKind::KindNotRead:
        return Args(Tr("Readout", "a kind of picture this program does not read: %1"), { refusal.what });
    case RefusalKind::DamagedHeader:
        return Tr("Readout", "the file's header is damaged");
    case RefusalKind::Damaged:
        return Tr("Readout", "the file is damaged: its pixels fail their own checks");
    case RefusalKind::Empty:
        return Tr("Readout", "the file is empty");
    case RefusalKind::TooLong:
        return Tr("Readout", "the picture takes too long to decode");
    case RefusalKind::Unwalled:
        return Tr("Readout", "the picture reader could not wall itself off, so it reads no picture");
    case RefusalKind::None:
        break;
    }
    // Reached for None, and it sends Reason on to the broader wording by status.
    return std::nullopt;
}

// Why a picture was not drawn, as the learner can act on it.
String Reason(Status result, const ImageRefusal& refusal)
{
    // The reader's own finding goes first, since it is more exact than the status that came with
    // it.
    if (std::optional<String> told = RefusalReason(refusal))
        return *told;
    switch (result) {
    case FileNotFound:
        return Tr("Readout", "the file is missing");
    case AccessDenied:
        return Tr("Readout", "no permission to read the file");
    case Win32Error:
        return Tr("Readout", "the file cannot be read");
    case UnknownImageFormat:
        return Tr("Readout", "the file is not a picture that can be read");
    case OutOfMemory:
        return Tr("Readout", "too large for the memory this program may use");
    case ObjectBusy:
        return Tr("Readout", "the file changed while it was read");
    case Aborted:
        return Tr("Readout", "the file's storage does not answer");
    case StorageTooSlow:
        return Tr("Readout", "the file's storage answers too slowly");
    default:
        return Tr("Readout", "it could not be drawn");
    }
}

// Changes ASCII letters only, whatever the locale; the bytes of a multi-byte UTF-8 character lie
// outside a to z and stay whole.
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
        return Tr("Readout", "Picture: -");
    if (picture->Result != Ok)
        return Args(Tr("Readout", "Picture: %1 cannot be drawn (%2)"), { picture->FileName, Reason(picture->Result, picture->Refusal) });
    return Args(Tr("Readout", "Picture: %1 (%2 × %3 pixels, %4)"),
        { picture->FileName, std::to_string(picture->Width), std::to_string(picture->Height), Uppercase(picture->Format) });
}

} // namespace

String FormatCoordinate(Single value)
{
    // Otherwise to_chars would write "inf" or "nan" into the readout.
    if (!std::isfinite(value))
        return "-";
    // to_chars writes "." whatever the user's locale, as the scale list's own items do.
    char text[64];
    // The longest float takes 39 digits, a sign, the point and two decimals, 43 characters, so the
    // buffer suffices and the error code needs no check.
    const auto written = std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::fixed, 2);
    String formatted(text, written.ptr);
    // Two decimals are always written, so the point stops this loop: "100.00" becomes "100." and
    // then "100", keeping the zeros before the point.
    while (formatted.back() == '0')
        formatted.pop_back();
    if (formatted.back() == '.')
        formatted.pop_back();
    // A small negative such as -0.001 is rounded to "-0.00" and trimmed to "-0".
    return formatted == "-0" ? "0" : formatted;
}

String ConversionHintText(const TConversionHint& hint)
{
    // These must match the square that the view draws, in the order of PageCorners: top left, then
    // bottom right.
    const TGPPointF worldCorners[2] = { MakePoint(0.0f, 0.0f), MakePoint(100.0f, 100.0f) };
    String text = Args(Tr("Readout", "World transform: page = world × %1 + %2"),
                      { FormatCoordinate(hint.Scale), Point(MakePoint(hint.XLocation, hint.YLocation)) })
        + "\n";
    text += Tr("Readout", "Corners converted (world → page):") + "\n";
    for (int i = 0; i < 2; ++i) {
        const std::optional<TGPPointF> converted = hint.PageCorners ? std::optional((*hint.PageCorners)[i]) : std::nullopt;
        text += "  " + Point(worldCorners[i]) + " → " + PointOrNone(converted) + "\n";
    }
    // The world point can be missing while the page point is there, before a first paint or when
    // the transform has no inverse; it then reads "-".
    if (hint.PointerPage)
        text += Args(Tr("Readout", "Pointer: page %1 ← world %2"), { Point(*hint.PointerPage), PointOrNone(hint.PointerWorld) }) + "\n";
    else
        text += Tr("Readout", "Pointer: -") + "\n";
    text += PictureLine(hint.Picture);
    return text;
}
