#pragma once

#include "gdiplus/Types.h"
#include "rtl/Types.h"

#include <array>
#include <optional>

// What the view's tooltip tells the learner: the world transform, the picture's corners before and
// after the graphics surface converted them, and where the pointer is in both coordinate spaces.
struct TConversionHint {
    Single Scale { 1.0f };
    Single XLocation { 0.0f };
    Single YLocation { 0.0f };
    // The corners as the last paint converted them; none before the first paint.
    std::optional<std::array<TGPPointF, 2>> PageCorners;
    // The pointer over the view, in page coordinates, and the world point it comes from.
    std::optional<TGPPointF> PointerPage;
    std::optional<TGPPointF> PointerWorld;
};

// The tooltip's text, in the window's language. A value that does not exist reads "-".
String ConversionHintText(const TConversionHint& hint);

// A coordinate with at most two decimals and no trailing zeros: "120", "-37", "51.33".
String FormatCoordinate(Single value);
