#pragma once

#include "gdiplus/Refusal.h"
#include "gdiplus/Status.h"
#include "gdiplus/Types.h"
#include "rtl/Types.h"

#include <array>
#include <optional>

// The picture as the last paint found it: drawn, with its size and format, or why not.
struct TPictureReport {
    String FileName;
    Status Result { Ok };
    // What more is known of why it was not drawn.
    ImageRefusal Refusal;
    unsigned Width { 0 };
    unsigned Height { 0 };
    String Format;
};

// What the view's tooltip tells the learner: the world transform, the picture's corners before and
// after the graphics surface converted them, where the pointer is in both coordinate spaces, and
// what became of the picture.
struct TConversionHint {
    Single Scale { 1.0f };
    Single XLocation { 0.0f };
    Single YLocation { 0.0f };
    // The corners as the last paint converted them; none before the first paint.
    std::optional<std::array<TGPPointF, 2>> PageCorners;
    // The pointer over the view, in page coordinates, and the world point it comes from.
    std::optional<TGPPointF> PointerPage;
    std::optional<TGPPointF> PointerWorld;
    // None before the first paint.
    std::optional<TPictureReport> Picture;
};

// The tooltip's text, in the user's language. A value that does not exist reads "-".
String ConversionHintText(const TConversionHint& hint);

// A coordinate with at most two decimals and no trailing zeros: "120", "-37", "51.33".
String FormatCoordinate(Single value);
