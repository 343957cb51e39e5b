// The storage helper: the process that makes every file-system call of reading pictures.
//
// Its rules. It is forked from a process that has threads, so it calls only what is safe there:
// plain system calls, no allocation, no locks, nothing of Qt. It keeps nothing of the program's
// open but its channel, and walls itself off before its first request (HelperWalls.h): a call
// outside the few below ends it, and the program replaces it. Storage that stops answering holds
// this process, never the program.

#include "HelperServe.h"

#include "HelperWalls.h"
#include "InotifyEvents.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstring>

namespace gdiplus::storage {

namespace {

// How many clock ticks a file that is being written is waited out before the read gives up.
// The file clock is the kernel's coarse one, which on a busy virtual machine can fall behind by
// more than a tick; ten ticks stay well inside a picture's wait for its storage.
constexpr int kSettleTicks = 10;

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

bool SameVersion(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec
        && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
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

// Whether an opened file was written to since it was opened. Its times alone cannot tell: writes
// that follow each other closely may leave them as they were, though its bytes change under a
// read. Every write is told here, through inotify, on the file opened (named through /proc; without
// /proc its times alone tell).
constexpr int kMostWatched = 4096;
struct Watched {
    int watch { -1 };
    bool written { false };
};
Watched watched[kMostWatched];
int changes = -1;

void Watch(int fd)
{
    if (fd < 0 || fd >= kMostWatched)
        return;
    watched[fd] = {};
    if (changes < 0)
        return;
    char self[32] = "/proc/self/fd/";
    char digits[12];
    int count = 0;
    for (int n = fd; count == 0 || n > 0; n /= 10)
        digits[count++] = static_cast<char>('0' + n % 10);
    std::size_t at = std::strlen(self);
    while (count > 0)
        self[at++] = digits[--count];
    self[at] = '\0';
    watched[fd].watch = inotify_add_watch(changes, self, IN_MODIFY);
}

void Unwatch(int fd)
{
    if (fd < 0 || fd >= kMostWatched || watched[fd].watch < 0)
        return;
    const int watch = watched[fd].watch;
    watched[fd] = {};
    // One watch serves every descriptor of the same file.
    for (const Watched& other : watched)
        if (other.watch == watch)
            return;
    inotify_rm_watch(changes, watch);
}

// Takes the writes told so far. A file whose writes could not all be told counts as written.
bool WrittenSinceOpened(int fd)
{
    if (fd < 0 || fd >= kMostWatched)
        return false;
    TakeInotifyEvents(changes, [](const inotify_event& event) {
        for (Watched& each : watched)
            if (each.watch >= 0 && (each.watch == event.wd || (event.mask & IN_Q_OVERFLOW)))
                each.written = true;
    });
    return watched[fd].written;
}

// The first bytes of the file just opened, kept only when the file is still the version its
// status describes: the program then has no further call to make for its header.
void ReadOpening(int fd, Reply& reply)
{
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(kOpeningBytes, static_cast<std::uint64_t>(reply.identity.st_size)));
    struct stat after {};
    if (ReadFully(fd, 0, reply.opening, length) && ::fstat(fd, &after) == 0 && SameVersion(after, reply.identity)
        && !WrittenSinceOpened(fd))
        reply.openingLength = static_cast<std::uint32_t>(length);
}

void OpenFile(const Request& request, Reply& reply)
{
    // Non-blocking, so that opening a pipe returns at once; what was opened is checked below.
    const int fd = ::open(request.path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        reply.status = errno == ENOENT || errno == ENOTDIR ? FileNotFound : errno == EACCES || errno == EPERM ? AccessDenied : Win32Error;
        return;
    }
    // Watched before its status is read: a write after that is told.
    Watch(fd);
    // A folder, a pipe or a device in the picture's place is no picture.
    reply.status = UnknownImageFormat;
    timespec tick {};
    clock_getres(CLOCK_REALTIME_COARSE, &tick);
    for (int attempt = 0; attempt <= kSettleTicks; ++attempt) {
        timespec before {};
        clock_gettime(CLOCK_REALTIME_COARSE, &before);
        if (::fstat(fd, &reply.identity) != 0 || !S_ISREG(reply.identity.st_mode))
            break;
        if (!ChangedInCurrentTick(reply.identity, before)) {
            reply.status = reply.identity.st_size == 0 ? UnknownImageFormat : Ok;
            reply.handle = fd;
            ReadOpening(fd, reply);
            return;
        }
        reply.status = ObjectBusy;
        nanosleep(&tick, nullptr);
    }
    Unwatch(fd);
    ::close(fd);
}

void ReadPieces(const Request& request, SharedArea& area, Reply& reply)
{
    unsigned char* to = area.data;
    for (std::uint32_t i = 0; i < request.pieceCount; ++i) {
        const PieceSpec piece = area.pieces[i];
        if (!ReadFully(request.handle, piece.offset, to, piece.length)) {
            reply.status = ObjectBusy;
            return;
        }
        to += piece.length;
    }
    reply.status = Ok;
}

sigjmp_buf* gatherFault = nullptr;

void OnGatherFault(int)
{
    if (gatherFault)
        siglongjmp(*gatherFault, 1);
    _exit(1);
}

// The pages of the file gathered from last, kept mapped while it stays the same version: a file
// read again paint after paint then costs no page faults, only the copying.
struct MappedFile {
    struct stat identity {};
    const unsigned char* bytes { nullptr };
    std::size_t size { 0 };
};

MappedFile mapped;

void UnmapFile()
{
    if (mapped.bytes)
        ::munmap(const_cast<unsigned char*>(mapped.bytes), mapped.size);
    mapped = {};
}

const unsigned char* MapFile(int fd, const struct stat& identity)
{
    if (mapped.bytes && SameVersion(mapped.identity, identity))
        return mapped.bytes;
    UnmapFile();
    void* const pages = ::mmap(nullptr, static_cast<std::size_t>(identity.st_size), PROT_READ, MAP_SHARED, fd, 0);
    if (pages != MAP_FAILED)
        mapped = { identity, static_cast<const unsigned char*>(pages), static_cast<std::size_t>(identity.st_size) };
    return mapped.bytes;
}

// Copies the spans of each row from the file's pages. A file cut short while it is copied
// faults; that ends the copy, not the helper. Not inlined: nothing of its caller's is live across
// the jump back.
[[gnu::noinline]] bool CopySpans(const unsigned char* file, std::size_t size, const Request& request, SharedArea& area)
{
    sigjmp_buf jump;
    bool copied = false;
    if (sigsetjmp(jump, 1) == 0) {
        gatherFault = &jump;
        const PieceSpec* pieces = area.pieces + request.pieceFirst;
        unsigned char* to = area.data + request.dataFirst;
        bool inFile = true;
        for (std::uint32_t row = request.spanCount; row < request.pieceCount && inFile; ++row)
            for (std::uint32_t i = 0; i < request.spanCount && inFile; ++i) {
                const PieceSpec span = pieces[i];
                const std::uint64_t from = pieces[row].offset + span.offset;
                inFile = from <= size && span.length <= size - from;
                if (!inFile)
                    break;
                // Spans of a few pixels each are the common case: no call for each.
                if (span.length <= 16)
                    for (std::uint64_t b = 0; b < span.length; ++b)
                        to[b] = file[from + b];
                else
                    std::memcpy(to, file + from, span.length);
                to += span.length;
            }
        copied = inFile;
    } else {
        // Cut short: its pages are mapped afresh next time.
        UnmapFile();
    }
    gatherFault = nullptr;
    return copied;
}

// Copies the spans of each row: of a wide row only the bytes asked for cross into the program.
void Gather(const Request& request, SharedArea& area, Reply& reply)
{
    reply.status = ObjectBusy;
    struct stat identity {};
    if (::fstat(request.handle, &identity) != 0 || identity.st_size <= 0 || request.pieceFirst >= kMaxPieces
        || request.pieceCount > kMaxPieces - request.pieceFirst || request.dataFirst > kDataBytes)
        return;
    const std::size_t size = static_cast<std::size_t>(identity.st_size);
    const unsigned char* file = MapFile(request.handle, identity);
    if (!file) {
        // Storage that cannot be mapped is read span by span.
        const PieceSpec* pieces = area.pieces + request.pieceFirst;
        unsigned char* to = area.data + request.dataFirst;
        for (std::uint32_t row = request.spanCount; row < request.pieceCount; ++row)
            for (std::uint32_t i = 0; i < request.spanCount; ++i) {
                const PieceSpec span = pieces[i];
                if (!ReadFully(request.handle, pieces[row].offset + span.offset, to, span.length))
                    return;
                to += span.length;
            }
    } else if (!CopySpans(file, size, request, area)) {
        return;
    }
    // What the file is once its rows are copied: the program need not ask again.
    if (::fstat(request.handle, &reply.identity) == 0 && !WrittenSinceOpened(request.handle))
        reply.status = Ok;
}

// A watch of the folder for what changes its entries and their files: an inotify descriptor of its
// own, handed to the program, which reads its events without touching the storage.
int WatchFolder(const char* folder)
{
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0)
        return -1;
    constexpr std::uint32_t kChanges = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM
        | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    if (inotify_add_watch(watch, folder, kChanges) < 0) {
        ::close(watch);
        return -1;
    }
    return watch;
}

// Sends the reply, with a descriptor for the program when there is one.
void Answer(Reply& reply, int descriptor)
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    reply.answeredAt = static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    iovec bytes { &reply, sizeof reply };
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] {};
    msghdr message {};
    message.msg_iov = &bytes;
    message.msg_iovlen = 1;
    if (descriptor >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &descriptor, sizeof(int));
    }
    while (::sendmsg(3, &message, MSG_NOSIGNAL) < 0 && errno == EINTR) { }
}

} // namespace

[[noreturn]] void Serve(int socket, SharedArea& area, pid_t parent)
{
    // Ends with the program, as soon as whatever call it waits in comes back.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(0);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (const int signal : { SIGTERM, SIGHUP, SIGINT })
        sigaction(signal, &standard, nullptr);
    struct sigaction fault {};
    fault.sa_handler = OnGatherFault;
    sigaction(SIGBUS, &fault, nullptr);
    // Nothing of the program's stays open in here: not its display connection, not its output,
    // which whoever started the program may be waiting on.
    const int null = ::open("/dev/null", O_RDWR);
    for (int stream = 0; stream < 3; ++stream)
        dup2(null, stream);
    dup2(socket, 3);
    syscall(SYS_close_range, 4u, ~0u, 0u);
    changes = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    WallOffHelper();

    static Request request;
    for (;;) {
        const ssize_t got = ::recv(3, &request, sizeof request, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            _exit(0);
        Reply reply {};
        reply.sequence = request.sequence;
        reply.operation = request.operation;
        reply.status = GenericError;
        int passed = -1;
        reply.handle = -1;
        switch (request.operation) {
        case Operation::Open:
            OpenFile(request, reply);
            break;
        case Operation::Stat:
            reply.status = ::fstat(request.handle, &reply.identity) != 0 ? FileNotFound
                : WrittenSinceOpened(request.handle)                      ? ObjectBusy
                                                                          : Ok;
            break;
        case Operation::Read:
            ReadPieces(request, area, reply);
            break;
        case Operation::Gather:
            Gather(request, area, reply);
            break;
        case Operation::Close:
            Unwatch(request.handle);
            ::close(request.handle);
            // Nobody waits for a close.
            continue;
        case Operation::WatchFolder:
            passed = WatchFolder(request.path);
            reply.status = passed >= 0 ? Ok : FileNotFound;
            break;
        }
        Answer(reply, passed);
        if (passed >= 0)
            ::close(passed);
    }
}

} // namespace gdiplus::storage
