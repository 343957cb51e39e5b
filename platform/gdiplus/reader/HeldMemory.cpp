/*
 * Keeps one process-wide running byte count and its high-water mark, without locking.
 */
#include "HeldMemory.h"

#include <algorithm>

namespace gdiplus {

namespace {
long long heldNow = 0;
long long heldPeak = 0;
}

void held::Add(std::size_t bytes)
{
    heldNow += static_cast<long long>(bytes);
    // Only adding can raise the peak: a Hold resized from 10 to 30 counts 40 for a moment.
    heldPeak = std::max(heldPeak, heldNow);
}

void held::Remove(std::size_t bytes) { heldNow -= static_cast<long long>(bytes); }

long long held::Now() { return heldNow; }
long long held::Peak() { return heldPeak; }
void held::ResetPeak() { heldPeak = heldNow; }

} // namespace gdiplus
