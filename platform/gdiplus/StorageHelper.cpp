#include "StorageHelper.h"

#include "HelperWalls.h"
#include "PictureWatch.h"


#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace gdiplus::storage {

namespace {

// How many clock ticks a file that is being written is waited out before the read gives up.
// The file clock is the kernel's coarse one, which on a busy virtual machine can fall behind by
// more than a tick; ten ticks stay well inside a picture's wait for its storage.
constexpr int kSettleTicks = 10;

// How long a call may keep the helper busy, running or waiting for a processor, before it counts
// as not answering all the same: far beyond what any call needs on a machine however busy.
constexpr std::chrono::seconds kLongestBusyCall { 5 };

enum class Operation : std::uint32_t { Open, Stat, Read, Gather, Close, WatchFolder };

struct Request {
    std::uint64_t sequence;
    Operation operation;
    int handle;
    std::uint32_t pieceCount;
    // For a gather: the first spanCount pieces are parts of a row, the others rows; its pieces
    // start at pieces[pieceFirst] of the shared memory and its bytes go to data[dataFirst].
    std::uint32_t spanCount;
    std::uint32_t pieceFirst;
    std::uint64_t dataFirst;
    char path[PATH_MAX];
};

struct Reply {
    std::uint64_t sequence;
    Operation operation;
    Status status;
    int handle;
    struct stat identity;
    std::uint32_t openingLength;
    unsigned char opening[kOpeningBytes];
};

struct PieceSpec {
    std::uint64_t offset;
    std::uint64_t length;
};

// Memory that the program and its helper share: the parts of files that a read asks for, and the
// bytes read, one after another. The socket carries the calls, and each side sleeps in it until
// the other has answered.
constexpr std::size_t kMaxPieces = 4096;
constexpr std::size_t kDataBytes = std::size_t { 16 } << 20;
struct SharedArea {
    PieceSpec pieces[kMaxPieces];
    unsigned char data[kDataBytes];
};

// ---- The helper's side. It runs in a child of a process that has threads, so it calls only
// what is safe there: plain system calls, no allocation, no locks.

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
    alignas(inotify_event) char events[4096];
    for (;;) {
        const ssize_t got = ::read(changes, events, sizeof events);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            for (Watched& each : watched)
                if (each.watch >= 0 && (each.watch == event->wd || (event->mask & IN_Q_OVERFLOW)))
                    each.written = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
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
void Answer(const Reply& reply, int descriptor)
{
    iovec bytes { const_cast<Reply*>(&reply), sizeof reply };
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

// ---- The program's side.

// Lives as long as the process, and its helper as long as the program.
class Helper {
public:
    static Helper& Instance()
    {
        static Helper* const helper = new Helper;
        return *helper;
    }

    // Sends the request and waits for its reply within budget; false when there was none in time,
    // or at once while a call given up on has not come back: notAnswering tells those two apart
    // from the helper failing.
    // bytes: how many the call reads.
    bool Call(Request& request, Reply& reply, StorageBudget& budget, bool& notAnswering, std::size_t bytes = 0)
    {
        return Begin(request, notAnswering) && Await(request, reply, budget, notAnswering, bytes);
    }

    // The two halves of a call, for a caller that works while the helper does: sends the request,
    // which Await must follow before any other call.
    bool Begin(Request& request, bool& notAnswering)
    {
        notAnswering = false;
        if (!Started())
            return false;
        TakeRepliesWaiting();
        if (m_givenUp != 0) {
            notAnswering = true;
            return false;
        }
        // A helper that died since the last call is replaced at once, once.
        return Send(request) || (Started() && Send(request));
    }

    bool Await(const Request& request, Reply& reply, StorageBudget& budget, bool& notAnswering, std::size_t bytes = 0)
    {
        notAnswering = false;
        const auto start = std::chrono::steady_clock::now();
        const std::chrono::nanoseconds allowance = StorageBudget::Allowance(bytes);
        // The time the helper neither ran nor waited for a processor: on a busy machine a call
        // waits its turn for as long as it takes, and only storage that does not answer stalls.
        const std::int64_t busyAtStart = BusyNanoseconds();
        const auto stalled = [&] {
            std::chrono::nanoseconds waited = std::chrono::steady_clock::now() - start;
            if (const std::int64_t busy = BusyNanoseconds(); busyAtStart >= 0 && busy >= busyAtStart)
                waited -= std::chrono::nanoseconds(busy - busyAtStart);
            return std::max(waited, std::chrono::nanoseconds::zero());
        };
        // Only what the call stalls beyond its allowance is spent.
        const auto spend = [&] { budget.Spend(std::max<std::chrono::nanoseconds>(std::chrono::nanoseconds::zero(), stalled() - allowance)); };
        for (;;) {
            const auto left = budget.Remaining() + allowance - stalled();
            // A helper kept busy past any call's need is no longer answering either.
            const bool tooLong = std::chrono::steady_clock::now() - start > kLongestBusyCall;
            const int milliseconds = static_cast<int>(std::max<std::int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(left).count()));
            pollfd waiting { m_socket, POLLIN, 0 };
            // With the time spent, a reply already there is still taken.
            const int ready = ::poll(&waiting, 1, left.count() > 0 && !tooLong ? milliseconds : 0);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready == 0 && left.count() > 0 && !tooLong)
                continue;
            if (ready <= 0) {
                spend();
                if (ready == 0) {
                    GiveUp(request.sequence);
                    notAnswering = true;
                }
                return false;
            }
            Reply got {};
            if (!Receive(got)) {
                spend();
                return false;
            }
            if (got.sequence == request.sequence) {
                spend();
                reply = got;
                return true;
            }
        }
    }

    void Post(Request& request)
    {
        if (Started())
            Send(request);
    }

    SharedArea& Area() { return *m_area; }

    // A descriptor of this helper as a handle, and back: a handle of a helper that went away
    // names nothing, rather than some other file of its successor.
    Handle HandleOf(int fd) const { return (static_cast<Handle>(m_generation) << 32) | fd; }
    int DescriptorOf(Handle handle) const
    {
        return m_socket >= 0 && (handle >> 32) == static_cast<Handle>(m_generation) ? static_cast<int>(handle & 0xffffffff) : -1;
    }

private:
    Helper()
    {
        void* area = ::mmap(nullptr, sizeof(SharedArea), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (area != MAP_FAILED)
            m_area = static_cast<SharedArea*>(area);
    }

    bool Started()
    {
        if (m_socket >= 0)
            return true;
        if (!m_area)
            return false;
        int sockets[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0)
            return false;
        const pid_t parent = getpid();
        const pid_t child = fork();
        if (child == 0) {
            ::close(sockets[0]);
            Serve(sockets[1], *m_area, parent);
        }
        ::close(sockets[1]);
        if (child < 0) {
            ::close(sockets[0]);
            return false;
        }
        m_socket = sockets[0];
        m_pid = child;
        m_givenUp = 0;
        ++m_generation;
        // Replies that nobody waits for, and the helper's end, are taken when the loop runs.
        if (QCoreApplication::instance()) {
            m_notifier = std::make_unique<QSocketNotifier>(m_socket, QSocketNotifier::Read);
            QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { TakeRepliesWaiting(); });
        }
        char statistics[64];
        std::snprintf(statistics, sizeof statistics, "/proc/%d/schedstat", static_cast<int>(child));
        m_schedstat = ::open(statistics, O_RDONLY | O_CLOEXEC);
        return true;
    }

    // How long the helper has run or waited for a processor since it started (the scheduler's
    // statistics of it); -1 where the kernel does not tell.
    std::int64_t BusyNanoseconds() const
    {
        char text[96];
        const ssize_t got = m_schedstat < 0 ? -1 : ::pread(m_schedstat, text, sizeof text - 1, 0);
        if (got <= 0)
            return -1;
        text[got] = '\0';
        unsigned long long running = 0;
        unsigned long long waiting = 0;
        if (std::sscanf(text, "%llu %llu", &running, &waiting) != 2)
            return -1;
        return static_cast<std::int64_t>(running + waiting);
    }

    // A helper that went away is reaped and replaced at the next call. Once it had answered, the
    // windows that read pictures paint again, with its successor; one that never answered is
    // replaced by the next paint alone, so that a helper that cannot live is not started over and
    // over.
    void Lost()
    {
        // Lost may be called from the notifier's own signal.
        if (m_notifier) {
            m_notifier->setEnabled(false);
            m_notifier.release()->deleteLater();
        }
        ::close(m_socket);
        m_socket = -1;
        if (m_schedstat >= 0)
            ::close(m_schedstat);
        m_schedstat = -1;
        m_givenUp = 0;
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            Reap(m_pid);
            m_pid = -1;
        }
        if (std::exchange(m_answeredAny, false))
            RepaintPictureWindows();
    }

    bool Send(Request& request)
    {
        request.sequence = ++m_lastSequence;
        const bool named = request.operation == Operation::Open || request.operation == Operation::WatchFolder;
        const std::size_t length = named ? offsetof(Request, path) + std::strlen(request.path) + 1 : offsetof(Request, path);
        for (;;) {
            if (::send(m_socket, &request, length, MSG_NOSIGNAL) >= 0) {
                return true;
            }
            if (errno != EINTR) {
                Lost();
                return false;
            }
        }
    }

    // Takes a reply, and the descriptor that came with it as reply.handle.
    bool Receive(Reply& reply)
    {
        for (;;) {
            iovec bytes { &reply, sizeof reply };
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] {};
            msghdr message {};
            message.msg_iov = &bytes;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            const ssize_t got = ::recvmsg(m_socket, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
            int passed = -1;
            for (cmsghdr* header = CMSG_FIRSTHDR(&message); got > 0 && header; header = CMSG_NXTHDR(&message, header))
                if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS)
                    std::memcpy(&passed, CMSG_DATA(header), sizeof(int));
            if (got == static_cast<ssize_t>(sizeof reply) && reply.operation == Operation::WatchFolder) {
                reply.handle = passed;
                passed = -1;
            }
            if (passed >= 0)
                ::close(passed);
            if (got == static_cast<ssize_t>(sizeof reply)) {
                m_answeredAny = true;
                if (reply.sequence == m_givenUp) {
                    if (reply.operation == Operation::WatchFolder && reply.handle >= 0)
                        ::close(reply.handle);
                    // A file opened for nobody is closed again.
                    if (reply.operation == Operation::Open && reply.handle >= 0) {
                        Request close {};
                        close.operation = Operation::Close;
                        close.handle = reply.handle;
                        Send(close);
                    }
                    Answered();
                }
                return true;
            }
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return false;
            Lost();
            return false;
        }
    }

    // Reaps the helper once it has ended: at once when it has, else when the kernel tells (a helper
    // held in the kernel by its storage ends only when the storage answers).
    static void Reap(pid_t pid)
    {
        if (::waitpid(pid, nullptr, WNOHANG) != 0)
            return;
        const int ended = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        if (ended < 0 || !QCoreApplication::instance()) {
            if (ended >= 0)
                ::close(ended);
            return;
        }
        auto* notifier = new QSocketNotifier(ended, QSocketNotifier::Read);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, pid, ended] {
            notifier->setEnabled(false);
            ::waitpid(pid, nullptr, WNOHANG);
            ::close(ended);
            notifier->deleteLater();
        });
    }

    // Replies that came in meanwhile, to calls that nobody waits for any more.
    void TakeRepliesWaiting()
    {
        Reply reply {};
        while (m_socket >= 0 && Receive(reply)) { }
    }

    void GiveUp(std::uint64_t sequence)
    {
        // The reply may come when no paint asks: the loop tells.
        m_givenUp = sequence;
    }

    // The call given up on came back: the windows that read pictures paint again, and read afresh.
    void Answered()
    {
        m_givenUp = 0;
        RepaintPictureWindows();
    }

    SharedArea* m_area { nullptr };
    int m_socket { -1 };
    int m_schedstat { -1 };
    pid_t m_pid { -1 };
    bool m_answeredAny { false };
    std::uint64_t m_lastSequence { 0 };
    std::uint64_t m_givenUp { 0 };
    std::uint32_t m_generation { 0 };
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace

Opened Open(const String& path, StorageBudget& budget)
{
    Opened opened;
    if (path.size() >= PATH_MAX) {
        opened.status = FileNotFound;
        return opened;
    }
    auto request = std::make_unique<Request>();
    request->operation = Operation::Open;
    std::memcpy(request->path, path.c_str(), path.size() + 1);
    Reply reply {};
    bool notAnswering = false;
    if (!Helper::Instance().Call(*request, reply, budget, notAnswering)) {
        opened.status = notAnswering ? Aborted : GenericError;
        return opened;
    }
    opened.status = reply.status;
    opened.handle = reply.handle >= 0 ? Helper::Instance().HandleOf(reply.handle) : -1;
    opened.identity = reply.identity;
    opened.openingLength = std::min<std::size_t>(reply.openingLength, kOpeningBytes);
    std::memcpy(opened.opening.data(), reply.opening, opened.openingLength);
    return opened;
}

int WatchFolder(const String& folder, StorageBudget& budget)
{
    if (folder.size() >= PATH_MAX)
        return -1;
    auto request = std::make_unique<Request>();
    request->operation = Operation::WatchFolder;
    std::memcpy(request->path, folder.c_str(), folder.size() + 1);
    Reply reply {};
    bool notAnswering = false;
    if (!Helper::Instance().Call(*request, reply, budget, notAnswering))
        return -1;
    if (reply.status != Ok && reply.handle >= 0)
        ::close(reply.handle);
    return reply.status == Ok ? reply.handle : -1;
}

bool Stat(Handle handle, struct stat& status, StorageBudget& budget, bool& notAnswering)
{
    notAnswering = false;
    Request request {};
    request.operation = Operation::Stat;
    request.handle = Helper::Instance().DescriptorOf(handle);
    if (request.handle < 0)
        return false;
    Reply reply {};
    if (!Helper::Instance().Call(request, reply, budget, notAnswering) || reply.status != Ok)
        return false;
    status = reply.identity;
    return true;
}

bool Read(Handle handle, const std::vector<FilePiece>& pieces, StorageBudget& budget, bool& notAnswering)
{
    notAnswering = false;
    Helper& helper = Helper::Instance();
    // In batches that fit the shared memory, each copied out to where its pieces go.
    std::size_t next = 0;
    std::size_t done = 0; // bytes of pieces[next] already read
    while (next < pieces.size()) {
        SharedArea& area = helper.Area();
        std::vector<std::pair<std::size_t, std::size_t>> batch; // piece, bytes done before
        std::size_t used = 0;
        while (next < pieces.size() && batch.size() < kMaxPieces && used < kDataBytes) {
            const FilePiece& piece = pieces[next];
            const std::size_t length = std::min(piece.length - done, kDataBytes - used);
            area.pieces[batch.size()] = { piece.offset + done, length };
            batch.emplace_back(next, done);
            used += length;
            done += length;
            if (done == piece.length) {
                ++next;
                done = 0;
            }
        }
        Request request {};
        request.operation = Operation::Read;
        request.handle = helper.DescriptorOf(handle);
        if (request.handle < 0)
            return false;
        request.pieceCount = static_cast<std::uint32_t>(batch.size());
        Reply reply {};
        if (!helper.Call(request, reply, budget, notAnswering, used) || reply.status != Ok)
            return false;
        const unsigned char* from = area.data;
        for (std::size_t i = 0; i < batch.size(); ++i) {
            const auto [index, before] = batch[i];
            const std::size_t length = static_cast<std::size_t>(area.pieces[i].length);
            std::memcpy(pieces[index].into + before, from, length);
            from += length;
        }
    }
    return true;
}

bool ReadSpans(Handle handle, const std::vector<std::uint64_t>& rows, const std::vector<ByteSpan>& spans,
    StorageBudget& budget, bool& notAnswering, const RowLanding& land, struct stat& identityAfter)
{
    notAnswering = false;
    std::size_t rowBytes = 0;
    for (const ByteSpan& span : spans)
        rowBytes += span.length;
    // In batches, each in one half of the shared memory: while the program takes the rows of one,
    // the helper copies the next into the other half. Batches small enough to stay in the
    // processor's cache between the helper's copying and the program's taking.
    constexpr std::size_t kHalfPieces = kMaxPieces / 2;
    constexpr std::size_t kHalfData = kDataBytes / 2;
    constexpr std::size_t kBatchBytes = std::size_t { 128 } << 10;
    if (spans.empty() || spans.size() >= kHalfPieces || rowBytes > kHalfData)
        return false;
    const std::size_t rowsPerBatch = std::min({ kHalfPieces - spans.size(), kHalfData / rowBytes, std::max<std::size_t>(1, kBatchBytes / rowBytes) });
    Helper& helper = Helper::Instance();
    SharedArea& area = helper.Area();
    struct Batch {
        std::size_t first;
        std::size_t count;
        int half;
        Request request;
    };
    const auto begin = [&](Batch& batch) {
        PieceSpec* pieces = area.pieces + batch.half * kHalfPieces;
        for (std::size_t i = 0; i < spans.size(); ++i)
            pieces[i] = { spans[i].offset, spans[i].length };
        for (std::size_t i = 0; i < batch.count; ++i)
            pieces[spans.size() + i] = { rows[batch.first + i], 0 };
        batch.request = {};
        batch.request.operation = Operation::Gather;
        batch.request.handle = helper.DescriptorOf(handle);
        batch.request.spanCount = static_cast<std::uint32_t>(spans.size());
        batch.request.pieceCount = static_cast<std::uint32_t>(spans.size() + batch.count);
        batch.request.pieceFirst = static_cast<std::uint32_t>(batch.half * kHalfPieces);
        batch.request.dataFirst = batch.half * kHalfData;
        return batch.request.handle >= 0 && helper.Begin(batch.request, notAnswering);
    };
    Batch current { 0, std::min(rowsPerBatch, rows.size()), 0, {} };
    if (!begin(current))
        return false;
    for (;;) {
        Reply reply {};
        if (!helper.Await(current.request, reply, budget, notAnswering, current.count * rowBytes) || reply.status != Ok)
            return false;
        const std::size_t end = current.first + current.count;
        Batch next { end, std::min(rowsPerBatch, rows.size() - end), 1 - current.half, {} };
        if (next.count > 0 && !begin(next))
            return false;
        const unsigned char* bytes = area.data + current.request.dataFirst;
        for (std::size_t i = 0; i < current.count; ++i)
            land(current.first + i, bytes + i * rowBytes);
        if (next.count == 0) {
            identityAfter = reply.identity;
            return true;
        }
        current = next;
    }
}

void Close(Handle handle)
{
    Request request {};
    request.operation = Operation::Close;
    request.handle = Helper::Instance().DescriptorOf(handle);
    if (request.handle >= 0)
        Helper::Instance().Post(request);
}

} // namespace gdiplus::storage
