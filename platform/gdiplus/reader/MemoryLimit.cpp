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

void LimitReaderAddressSpace()
{
#if !defined(__SANITIZE_ADDRESS__)
    const std::uint64_t inUse = AddressSpaceInUse();
    if (inUse == 0)
        return;
    // Two copies of the largest picture and a drawing of the screen beside them, a stack for each
    // of Qt's converting threads, and room for the allocator's own.
    const long processors = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
    const std::uint64_t room = inUse + 3 * DecodedPictureLimit() + static_cast<std::uint64_t>(processors) * (16 << 20) + (std::uint64_t { 512 } << 20);
    rlimit addressSpace {};
    if (getrlimit(RLIMIT_AS, &addressSpace) != 0 || (addressSpace.rlim_cur != RLIM_INFINITY && addressSpace.rlim_cur <= room))
        return;
    addressSpace.rlim_cur = room;
    if (addressSpace.rlim_max == RLIM_INFINITY || addressSpace.rlim_max > room)
        addressSpace.rlim_max = room;
    setrlimit(RLIMIT_AS, &addressSpace);
#endif
}

} // namespace gdiplus
