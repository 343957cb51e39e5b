#pragma once

#include <cstdint>

struct inflate_state;

namespace gdiplus {

// ISA-L's inflater and checksum, loaded by the picture reader alone: the window decodes nothing,
// and a library fewer to load makes its start-up quicker.
struct IsalLibrary {
    void (*inflateInit)(inflate_state*);
    int (*inflate)(inflate_state*);
    std::uint32_t (*crc32GzipRefl)(std::uint32_t, const unsigned char*, std::uint64_t);
};

// The library, loaded on the first call; null when it is not installed, and PNGs go to libpng.
const IsalLibrary* Isal();

} // namespace gdiplus
