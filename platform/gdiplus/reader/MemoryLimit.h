#pragma once

#include <cstdint>

namespace gdiplus {

// How many bytes one picture decoded whole may take: a share of the memory this process may still
// use, under its address-space limit (ulimit -v) and the machine's memory.
std::uint64_t DecodedPictureLimit();

} // namespace gdiplus
