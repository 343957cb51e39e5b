#include "StartingRoom.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Descriptors the window opens: the display's connection and its wake-ups, the session bus and
// the accessibility bus, fonts, the reader's channel, its progress page and process files, the
// folder watch and the drawings handed over; about sixteen, twice over for a margin.
constexpr long long kDescriptorsNeeded = 32;
// The soft limit is raised to this much where the hard one allows.
constexpr rlim_t kDescriptorsWanted = 1024;

// What Qt's plugins, the fonts and the window map beyond the libraries already loaded: about 70 MB
// on X11, with a margin.
constexpr long long kWindowAddressSpace = 96ll << 20;
// The threads of the window and of Qt (the display's events, the session bus, the accessibility
// bridge), each with its stack. The window's paints put down pixels the reader drew, and start none.
constexpr long long kThreads = 6;

// The descriptor numbers below limit that are taken already.
long long TakenBelow(long long limit)
{
    long long taken = 0;
    for (long long descriptor = 0; descriptor < limit; ++descriptor)
        if (::fcntl(static_cast<int>(descriptor), F_GETFD) != -1)
            ++taken;
    return taken;
}

// What the process holds now, where the kernel tells.
long long HeldNow()
{
    const int statm = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (statm < 0)
        return 0;
    char text[64] = {};
    const ssize_t got = ::read(statm, text, sizeof text - 1);
    ::close(statm);
    return got > 0 ? std::atoll(text) * ::sysconf(_SC_PAGESIZE) : 0;
}

long long ThreadStack()
{
    rlimit stack {};
    if (getrlimit(RLIMIT_STACK, &stack) != 0 || stack.rlim_cur == RLIM_INFINITY)
        return 2ll << 20;
    return static_cast<long long>(stack.rlim_cur);
}

} // namespace

DescriptorRoom DescriptorsLeaveRoom()
{
    DescriptorRoom room;
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return room;
    if (limit.rlim_cur < kDescriptorsWanted) {
        limit.rlim_cur = std::min(limit.rlim_max, kDescriptorsWanted);
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    room.limit = static_cast<long long>(limit.rlim_cur);
    room.needed = kDescriptorsNeeded;
    // Only a low limit is looked at: under a high one, thousands would have to be open already.
    if (limit.rlim_cur < kDescriptorsWanted)
        room.enough = room.limit - TakenBelow(room.limit) >= kDescriptorsNeeded;
    return room;
}

AddressRoom AddressSpaceLeavesRoom()
{
    AddressRoom room;
    rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return room;
    room.limit = static_cast<long long>(limit.rlim_cur);
    const long long more = kWindowAddressSpace + kThreads * ThreadStack();
    room.needed = HeldNow() + more;
    // Reserved, never touched: only the limit can refuse it.
    void* const reserved = ::mmap(nullptr, static_cast<std::size_t>(more), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    room.enough = reserved != MAP_FAILED;
    if (room.enough)
        ::munmap(reserved, static_cast<std::size_t>(more));
    return room;
}
