#pragma once

// Numbers as little-endian files store them, read from their bytes.

#include <cstdint>

namespace rtl {

inline std::uint16_t LittleEndian16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t LittleEndian32(const unsigned char* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t { p[3] } << 24);
}

} // namespace rtl
