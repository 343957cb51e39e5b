#include "gdiplus/FileSnapshot.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace gdiplus {

namespace {

// How many clock ticks a file that is being written is waited out before the read gives up.
constexpr int kSettleTicks = 3;

bool operator==(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }
bool operator<(const timespec& a, const timespec& b) { return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec); }

// The clock that the kernel stamps file times with.
timespec FileClockNow()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}

// A change at or after `before` (a reading of the file clock taken before the status was read) may
// still be followed by another in the same tick that leaves the times alone. A change time far
// ahead of the clock comes from a clock that was set back, not from a write in progress.
bool ChangedInCurrentTick(const struct stat& status, const timespec& before)
{
    if (status.st_ctim < before)
        return false;
    return status.st_ctim.tv_sec - before.tv_sec < 2;
}

} // namespace

FileSnapshot::~FileSnapshot()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

Status FileSnapshot::Open(const String& path)
{
    // Non-blocking, so that opening a pipe returns at once; what was opened is checked below.
    m_descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (m_descriptor < 0)
        return FileNotFound;
    timespec tick {};
    clock_getres(CLOCK_REALTIME_COARSE, &tick);
    for (int attempt = 0; attempt <= kSettleTicks; ++attempt) {
        const timespec before = FileClockNow();
        if (::fstat(m_descriptor, &m_identity) != 0 || !S_ISREG(m_identity.st_mode))
            return FileNotFound;
        if (!ChangedInCurrentTick(m_identity, before))
            return m_identity.st_size == 0 ? UnknownImageFormat : Ok;
        nanosleep(&tick, nullptr);
    }
    return ObjectBusy;
}

bool FileSnapshot::ReadAt(std::uint64_t offset, void* into, std::size_t length) const
{
    auto* to = static_cast<unsigned char*>(into);
    while (length > 0) {
        const ssize_t got = ::pread(m_descriptor, to, length, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        to += got;
        offset += static_cast<std::uint64_t>(got);
        length -= static_cast<std::size_t>(got);
    }
    return true;
}

bool FileSnapshot::Unchanged() const
{
    struct stat now {};
    if (::fstat(m_descriptor, &now) != 0)
        return false;
    const bool sameContentTimes = now.st_ino == m_identity.st_ino && now.st_dev == m_identity.st_dev
        && now.st_size == m_identity.st_size && now.st_mtim == m_identity.st_mtim;
    // The change time also moves when a name of the file goes, as when another file is renamed
    // over it: its content is the same, and a write to it would have moved its modification time.
    return sameContentTimes && (now.st_ctim == m_identity.st_ctim || now.st_nlink < m_identity.st_nlink);
}

} // namespace gdiplus
