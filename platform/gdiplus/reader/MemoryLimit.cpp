#include "MemoryLimit.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace gdiplus {

namespace {

// Qt's own limit for a decoded picture, where nothing better is known.
constexpr std::uint64_t kFallback = std::uint64_t { 128 } << 20;

std::uint64_t AddressSpaceInUse()
{
    std::FILE* statm = std::fopen("/proc/self/statm", "re");
    if (!statm)
        return 0;
    unsigned long long pages = 0;
    const bool read = std::fscanf(statm, "%llu", &pages) == 1;
    std::fclose(statm);
    return read ? pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) : 0;
}

} // namespace

std::uint64_t DecodedPictureLimit()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // A quarter of the machine: the desktop and the user's other programs need the rest.
    std::uint64_t limit = pages > 0 && pageSize > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 4 : kFallback;
    rlimit addressSpace {};
    if (getrlimit(RLIMIT_AS, &addressSpace) == 0 && addressSpace.rlim_cur != RLIM_INFINITY) {
        const std::uint64_t inUse = AddressSpaceInUse();
        const std::uint64_t cap = addressSpace.rlim_cur;
        // Half of what is left: decoding and converting may hold two copies for a moment.
        limit = std::min(limit, inUse == 0 ? kFallback : (cap > inUse ? (cap - inUse) / 2 : 0));
    }
    return limit;
}

} // namespace gdiplus
