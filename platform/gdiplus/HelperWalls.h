#pragma once

namespace gdiplus::storage {

// Walls the storage helper off from everything but reading pictures: no new privileges, and a
// system-call filter that lets through only the calls the helper makes, ending it at any other.
// Called in the helper, after fork and before its first request; allocates nothing.
void WallOffHelper();

} // namespace gdiplus::storage
