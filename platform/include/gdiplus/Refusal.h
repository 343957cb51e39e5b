#pragma once

#include "rtl/Types.h"

#include <cstdint>

// Why a picture's file was refused, where its reader can tell more than the status does.
enum class RefusalKind : std::uint32_t { None, NotAPicture, CutShort, TooManyPixels, KindNotRead, DamagedHeader, Damaged, Empty, Unwalled, TooLong };

struct ImageRefusal {
    RefusalKind kind { RefusalKind::None };
    // Cut short: the bytes the file holds, and those its header promises (0 where it names none).
    long long present { 0 };
    long long promised { 0 };
    // Too many pixels: how many the header names.
    long long pixels { 0 };
    // A kind not read: which, as "64-bit BMP".
    String what;
};
