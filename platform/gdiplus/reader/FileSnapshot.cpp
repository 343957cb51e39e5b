#include "FileSnapshot.h"

#include "InotifyEvents.h"
#include "ReaderProgress.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>
#include <utility>

namespace gdiplus {

namespace {

// How many clock ticks a file that is being written is waited out before the open gives up.
// The file clock is the kernel's coarse one, which on a busy virtual machine can fall behind by
// more than a tick; ten ticks are still far less than a paint waits for its picture.
constexpr int kSettleTicks = 10;

bool operator==(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }
bool operator<(const timespec& a, const timespec& b) { return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec); }

// A change at or after `before` (a reading of the file clock, which stamps file times, taken
// before the status was read) may still be followed by another in the same tick that leaves the
// times alone. A change time far ahead of the clock comes from a clock that was set back.
bool ChangedInCurrentTick(const struct stat& status, const timespec& before)
{
    if (status.st_ctim < before)
        return false;
    return status.st_ctim.tv_sec - before.tv_sec < 2;
}

// Every write to an open picture's file is told here, through inotify on the file opened (named
// through /proc; without /proc its times alone tell): writes that follow each other closely may
// leave its times as they were, though its bytes change under a read.
class WriteWatch {
public:
    static WriteWatch& Instance()
    {
        static WriteWatch watch;
        return watch;
    }

    int Watch(int descriptor)
    {
        if (m_changes < 0)
            return -1;
        const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
        const int watch = inotify_add_watch(m_changes, self.c_str(), IN_MODIFY);
        if (watch >= 0)
            ++m_watches[watch].users;
        return watch;
    }

    // The last watch that nobody uses stays, for the next paint's open of the same file: taking a
    // watch off costs the kernel more than all the rest of reading a small picture.
    void Unwatch(int watch)
    {
        const auto found = m_watches.find(watch);
        if (found == m_watches.end() || --found->second.users > 0)
            return;
        if (m_kept != watch)
            Remove(std::exchange(m_kept, watch));
    }

    // How many writes to the file watched were told so far. A write that could not be told counts
    // as one.
    std::uint64_t Writes(int watch)
    {
        TakeInotifyEvents(m_changes, [this](const inotify_event& event, const std::string&) {
            for (auto& [each, watched] : m_watches)
                if (each == event.wd || (event.mask & IN_Q_OVERFLOW))
                    ++watched.writes;
        });
        const auto found = m_watches.find(watch);
        return found != m_watches.end() ? found->second.writes : 0;
    }

private:
    WriteWatch()
        : m_changes(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
    }

    void Remove(int watch)
    {
        const auto found = m_watches.find(watch);
        if (found == m_watches.end() || found->second.users > 0)
            return;
        m_watches.erase(found);
        inotify_rm_watch(m_changes, watch);
    }

    struct Watched {
        int users { 0 };
        std::uint64_t writes { 0 };
    };
    int m_changes;
    std::map<int, Watched> m_watches;
    int m_kept { -1 };
};

} // namespace

bool SameVersion(const struct stat& opened, const struct stat& now)
{
    const bool sameContentTimes = now.st_ino == opened.st_ino && now.st_dev == opened.st_dev
        && now.st_size == opened.st_size && now.st_mtim == opened.st_mtim;
    // The change time also moves when a name of the file goes, as when another file is renamed
    // over it: its content is the same, and a write to it would have moved its modification time.
    return sameContentTimes && (now.st_ctim == opened.st_ctim || now.st_nlink < opened.st_nlink);
}

FileSnapshot::~FileSnapshot()
{
    if (m_watch >= 0)
        WriteWatch::Instance().Unwatch(m_watch);
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

Status FileSnapshot::Open(const String& path)
{
    // Non-blocking, so that opening a pipe returns at once; what was opened is checked below.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    reader::NoteProgress();
    if (descriptor < 0)
        return errno == ENOENT || errno == ENOTDIR ? FileNotFound : errno == EACCES || errno == EPERM ? AccessDenied : Win32Error;
    m_descriptor = descriptor;
    // Watched before its status is read: a write after that is told.
    m_watch = WriteWatch::Instance().Watch(descriptor);
    m_writesAtOpen = m_watch >= 0 ? WriteWatch::Instance().Writes(m_watch) : 0;
    timespec tick {};
    clock_getres(CLOCK_REALTIME_COARSE, &tick);
    for (int attempt = 0; attempt <= kSettleTicks; ++attempt) {
        timespec before {};
        clock_gettime(CLOCK_REALTIME_COARSE, &before);
        // A folder, a pipe or a device in the picture's place is no picture.
        if (::fstat(descriptor, &m_identity) != 0 || !S_ISREG(m_identity.st_mode))
            return UnknownImageFormat;
        reader::NoteProgress();
        if (!ChangedInCurrentTick(m_identity, before))
            return m_identity.st_size == 0 ? UnknownImageFormat : Ok;
        nanosleep(&tick, nullptr);
    }
    return ObjectBusy;
}

bool FileSnapshot::ReadAt(std::uint64_t offset, void* into, std::size_t length)
{
    auto* to = static_cast<unsigned char*>(into);
    while (length > 0) {
        const ssize_t got = ::pread(m_descriptor, to, length, static_cast<off_t>(offset));
        reader::NoteProgress();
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

bool FileSnapshot::ReadRows(const std::vector<std::uint64_t>& rows, std::uint64_t skip, std::size_t length, const RowLanding& land)
{
    // Rows near each other come in one read: a system call costs more than the bytes between.
    constexpr std::uint64_t kMostAtOnce = 256 * 1024;
    constexpr std::uint64_t kLongestGap = 16 * 1024;
    std::vector<unsigned char> block(static_cast<std::size_t>(std::max<std::uint64_t>(length, kMostAtOnce)));
    for (std::size_t first = 0; first < rows.size();) {
        std::size_t end = first + 1;
        while (end < rows.size() && rows[end] >= rows[end - 1] + length && rows[end] - (rows[end - 1] + length) <= kLongestGap
            && rows[end] + length - rows[first] <= kMostAtOnce)
            ++end;
        const std::uint64_t start = rows[first] + skip;
        if (!ReadAt(start, block.data(), static_cast<std::size_t>(rows[end - 1] + skip + length - start)))
            return false;
        for (std::size_t index = first; index < end; ++index)
            land(index, block.data() + (rows[index] - rows[first]));
        first = end;
    }
    return Unchanged();
}

bool FileSnapshot::Unchanged()
{
    struct stat now {};
    return m_descriptor >= 0 && ::fstat(m_descriptor, &now) == 0 && SameVersion(m_identity, now)
        && !(m_watch >= 0 && WriteWatch::Instance().Writes(m_watch) != m_writesAtOpen);
}

} // namespace gdiplus
