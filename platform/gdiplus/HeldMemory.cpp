/*
 * Counts the bytes held for pictures and remembers the highest count since the last reset; each
 * Add needs a matching Remove.
 */
#include "HeldMemory.h"

#include "Diagnostics.h"

#include <algorithm>

namespace gdiplus {

namespace {
long long heldNow = 0;
long long heldPeak = 0;
}

void held::Add(std::size_t bytes)
{
    heldNow += static_cast<long long>(bytes);
    heldPeak = std::max(heldPeak, heldNow);
}

void held::Remove(std::size_t bytes) { heldNow -= static_cast<long long>(bytes); }

long long PictureBytesHeldPeak() { return heldPeak; }
// Restarts from what is still held, not from zero.
void ResetPictureBytesHeldPeak() { heldPeak = heldNow; }

} // namespace gdiplus
