#include "gdiplus/FileSnapshot.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

bool ReadFully(int fd, std::uint64_t offset, unsigned char* to, std::size_t length)
{
    while (length > 0) {
        const ssize_t got = ::pread(fd, to, length, static_cast<off_t>(offset));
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

struct Opened {
    Status status { GenericError };
    struct stat identity {};
};

// Opens path into descriptor: on the storage thread, where open and fstat may wait for the storage.
void OpenOnStorage(const String& path, int& descriptor, Opened& result)
{
    // Non-blocking, so that opening a pipe returns at once; what was opened is checked below.
    descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        result.status = FileNotFound;
        return;
    }
    timespec tick {};
    clock_getres(CLOCK_REALTIME_COARSE, &tick);
    for (int attempt = 0; attempt <= kSettleTicks; ++attempt) {
        const timespec before = FileClockNow();
        if (::fstat(descriptor, &result.identity) != 0 || !S_ISREG(result.identity.st_mode)) {
            result.status = FileNotFound;
            return;
        }
        if (!ChangedInCurrentTick(result.identity, before)) {
            result.status = result.identity.st_size == 0 ? UnknownImageFormat : Ok;
            return;
        }
        nanosleep(&tick, nullptr);
    }
    result.status = ObjectBusy;
}

} // namespace

FileSnapshot::Descriptor::~Descriptor()
{
    if (fd >= 0)
        ::close(fd);
}

FileSnapshot::~FileSnapshot()
{
    // Closing may wait for the storage too (a network file system flushes on close).
    if (m_descriptor)
        storage::Post([descriptor = std::move(m_descriptor)] {});
}

bool FileSnapshot::RunOnStorage(std::function<void()> job)
{
    if (m_notAnswering)
        return false;
    if (!storage::Run(std::move(job), m_budget)) {
        m_notAnswering = true;
        return false;
    }
    return true;
}

Status FileSnapshot::Open(const String& path)
{
    m_descriptor = std::make_shared<Descriptor>();
    auto opened = std::make_shared<Opened>();
    if (!RunOnStorage([path, descriptor = m_descriptor, opened] { OpenOnStorage(path, descriptor->fd, *opened); }))
        return Aborted;
    m_identity = opened->identity;
    return opened->status;
}

bool FileSnapshot::ReadAt(std::uint64_t offset, void* into, std::size_t length)
{
    // Read into memory of the job's own, so that a read given up on writes nowhere that matters.
    auto buffer = std::make_shared<std::vector<unsigned char>>(length);
    auto read = std::make_shared<bool>(false);
    if (!RunOnStorage([descriptor = m_descriptor, buffer, read, offset] {
            *read = ReadFully(descriptor->fd, offset, buffer->data(), buffer->size());
        }))
        return false;
    if (*read && length > 0)
        std::memcpy(into, buffer->data(), length);
    return *read;
}

bool FileSnapshot::ReadPieces(const std::vector<FilePiece>& pieces, std::shared_ptr<const void> owner)
{
    auto read = std::make_shared<bool>(false);
    if (!RunOnStorage([descriptor = m_descriptor, pieces, owner = std::move(owner), read] {
            for (const FilePiece& piece : pieces)
                if (!ReadFully(descriptor->fd, piece.offset, piece.into, piece.length))
                    return;
            *read = true;
        }))
        return false;
    return *read;
}

bool FileSnapshot::Unchanged()
{
    auto now = std::make_shared<struct stat>();
    auto statted = std::make_shared<bool>(false);
    if (!RunOnStorage([descriptor = m_descriptor, now, statted] { *statted = ::fstat(descriptor->fd, now.get()) == 0; }) || !*statted)
        return false;
    const bool sameContentTimes = now->st_ino == m_identity.st_ino && now->st_dev == m_identity.st_dev
        && now->st_size == m_identity.st_size && now->st_mtim == m_identity.st_mtim;
    // The change time also moves when a name of the file goes, as when another file is renamed
    // over it: its content is the same, and a write to it would have moved its modification time.
    return sameContentTimes && (now->st_ctim == m_identity.st_ctim || now->st_nlink < m_identity.st_nlink);
}

} // namespace gdiplus
