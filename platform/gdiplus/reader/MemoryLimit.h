#pragma once

#include <cstdint>

namespace gdiplus {

// How many bytes one picture decoded whole may take: a share of the memory this process may still
// use, under its address-space limit (ulimit -v) and the machine's memory.
std::uint64_t DecodedPictureLimit();

// Limits the picture reader's address space to what reading the largest picture it may read
// needs: a decoder gone astray cannot take the machine's memory. (Not in the sanitizers' builds,
// which reserve vast shadows of their own.)
void LimitReaderAddressSpace();

} // namespace gdiplus
