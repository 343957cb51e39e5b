#pragma once

#include <cstdint>

namespace gdiplus {

// How much processor time a drawing may spend decoding its picture: a little for any picture, and
// more for each of its pixels, as much as the largest pictures decoded honestly take. A file whose
// pixels cost far more than their number allows (data built to be slow) is given up on past it.
class DecodeBudget {
public:
    // From now on, for a picture of that many pixels.
    static void Start(std::uint64_t pixels);
    static void Stop();
    // Whether the decoding has gone past its budget; looked at row by row.
    static bool Spent();
    // Whether it went past it since the last Start.
    static bool WasSpent();
    // Tests shorten the budget: the time for any picture, and for each pixel.
    static void SetForTests(double baseNanoseconds, double nanosecondsPerPixel);
};

} // namespace gdiplus
