// The window's side of the picture reader: starts it, sends it requests and waits for their
// answers for as long as it makes progress, and replaces it when it dies.

#include "ReaderClient.h"

#include "Diagnostics.h"
#include "PictureWatch.h"
#include "ReaderLaunch.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <linux/magic.h>
#include <sys/socket.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace gdiplus::reader {

namespace {

// How often a waiting call looks at how the reader is doing.
constexpr std::chrono::milliseconds kLook { 10 };
// How much processor time a call may take of the reader before it counts as a decoder gone
// astray: far beyond what the largest picture takes. Tests shorten it.
std::chrono::nanoseconds longestRun = std::chrono::seconds(20);
// A reader that could not be started (no room for another process, say) is tried again after
// this, then after twice as long each time, up to the longest.
constexpr std::chrono::milliseconds kFirstRetry { 500 };
constexpr std::chrono::milliseconds kLongestRetry { 8000 };
// How often a reader with no call out is looked at, and how much processor time it may take then.
constexpr std::chrono::milliseconds kIdleLook { 500 };
constexpr std::chrono::milliseconds kLongestIdleRun { 300 };
// Tests refuse every start, and read the retries' delays.
bool startsRefused = false;
std::vector<std::chrono::milliseconds> retriesScheduled;
// More descriptors than an answer carries, so that a message with too many is told and each closed.
constexpr std::size_t kMostDescriptors = 8;

// What the readers did, in all, for the diagnostics.
struct Tally {
    long long calls { 0 };
    long long bmpRowsRead { 0 };
    long long jpegPixelsDecoded { 0 };
    // Above what the reader held as each call began.
    long long bytesHeldPeak { 0 };
};
Tally tally;

// A call's answer, and the descriptor that came with it.
struct Reply {
    Answer answer {};
    int descriptor { -1 };
    ~Reply() { Clear(); }
    Reply() = default;
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    int Take() { return std::exchange(descriptor, -1); }
    void Clear()
    {
        if (descriptor >= 0)
            ::close(Take());
        answer = {};
    }
};

// Lives as long as the process, and its reader as long as the program.
class Channel {
public:
    static Channel& Instance()
    {
        static Channel* const channel = new Channel;
        return *channel;
    }

    bool Started()
    {
        if (m_launched.socket >= 0)
            return true;
        if (!startsRefused)
            m_launched = Launch();
        if (m_launched.socket < 0) {
            RetryLater();
            return false;
        }
        m_retryDelay = kFirstRetry;
        m_givenUp = 0;
        m_givenUpSlow = false;
        m_answeredAny = false;
        m_drewAny = false;
        ++m_generation;
        // Answers that nobody waits for, and the reader's end, are taken when the loop runs.
        if (QCoreApplication::instance()) {
            m_notifier = std::make_unique<QSocketNotifier>(m_launched.socket, QSocketNotifier::Read);
            QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { TakeAnswersWaiting(); });
            m_idleWatch = std::make_unique<QTimer>();
            m_idleWatch->setTimerType(Qt::VeryCoarseTimer);
            QObject::connect(m_idleWatch.get(), &QTimer::timeout, m_idleWatch.get(), [this] { LookAtIdleReader(); });
            m_idleWatch->start(kIdleLook);
        }
        m_ticksAtRest = -1;
        return true;
    }

    // Sends the request and waits for its answer; false when there was none, with failure saying
    // why: the storage too slow (StorageTooSlow: reads got on, but not far enough) or not answering
    // (Aborted: no read got on), also while a call given up on is still out; the
    // reader ending on what it read (UnknownImageFormat), or no reader to ask (GenericError).
    bool Call(Request& request, std::size_t length, Reply& reply, Status& failure)
    {
        failure = GenericError;
        if (!Started())
            return false;
        TakeAnswersWaiting();
        if (m_givenUp != 0) {
            failure = m_givenUpSlow ? StorageTooSlow : Aborted;
            return false;
        }
        // A reader that died since the last call is replaced at once, once.
        if (!Send(request, length) && !(Started() && Send(request, length)))
            return false;
        if (request.ask == Ask::Describe && std::exchange(m_lateRepaintAsked, false))
            m_lateRepaintCall = request.sequence;
        ++tally.calls;
        m_calling = true;
        m_faulted = false;
        bool notAnswering = false;
        const bool answered = Await(request.sequence, reply, notAnswering);
        m_calling = false;
        m_awaiting = 0;
        m_ticksAtRest = m_givenUp == 0 ? ProcessTicks() : -1;
        failure = m_faulted ? GenericError : !notAnswering ? UnknownImageFormat : m_givenUpSlow ? StorageTooSlow : Aborted;
        return answered;
    }

    std::uint32_t Generation() const { return m_generation; }
    void Drew() { m_drewAny = true; }
    // Ends the reader; the next call starts another.
    void Replace() { Close(); }
    // Ends a reader whose answer was not what it must be, as one that died in the call.
    void Fault() { Lost(true); }

private:
    bool Await(std::uint64_t sequence, Reply& reply, bool& notAnswering)
    {
        const std::uint64_t readsAtStart = Reads();
        // When the reader last read or ran, as the looks saw it.
        std::uint64_t readsSeen = readsAtStart;
        long long ticksSeen = ProcessTicks();
        auto lastProgress = std::chrono::steady_clock::now();
        // How long the reader has waited for its storage in this call, counted from the first
        // look: the time it neither ran nor waited for a processor, or without the kernel's
        // account of it, the time alone.
        std::chrono::nanoseconds stalled { 0 };
        bool looked = false;
        auto lastLook = std::chrono::steady_clock::time_point {};
        std::int64_t busyAtLastLook = 0;
        // The kernel is asked only from the first look on: a call answered within it costs none.
        std::int64_t runAtFirstLook = 0;
        m_awaiting = sequence;
        // Whatever arrives, the reader is looked at on time: a reader that sends and sends holds
        // the window no longer than one that is silent.
        auto nextLook = std::chrono::steady_clock::now() + kLook;
        for (;;) {
            const auto untilLook = std::chrono::ceil<std::chrono::milliseconds>(nextLook - std::chrono::steady_clock::now());
            pollfd waiting { m_launched.socket, POLLIN, 0 };
            const int ready = untilLook.count() <= 0 ? 0 : ::poll(&waiting, 1, static_cast<int>(untilLook.count()));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0) {
                Lost(true);
                return false;
            }
            if (ready > 0) {
                if (Receive(reply))
                    return true;
                if (m_launched.socket < 0)
                    return false;
                continue;
            }
            const auto now = std::chrono::steady_clock::now();
            nextLook = now + kLook;
            const Account account = Schedule();
            const std::int64_t busy = account.running + account.waiting;
            if (!looked)
                runAtFirstLook = account.running;
            // The scheduler's account of a wait for a processor comes only once the wait is over:
            // a reader that is runnable now has not waited for its storage since the last look.
            else if (!Runnable())
                stalled += std::max(std::chrono::nanoseconds::zero(), (now - lastLook) - std::chrono::nanoseconds(std::max<std::int64_t>(0, busy - busyAtLastLook)));
            looked = true;
            lastLook = now;
            if (const long long ticks = ProcessTicks(); Reads() != readsSeen || ticks != ticksSeen || ticks < 0) {
                readsSeen = Reads();
                ticksSeen = ticks;
                lastProgress = now;
            }
            busyAtLastLook = busy;
            if (stalled >= kStorageBudget && now - lastProgress >= kStorageBudget / 2 && SilentForNothing()) {
                // Asleep in no wait for its storage, neither reading nor running: a reader gone
                // wrong, which is replaced rather than waited for.
                m_faulted = true;
                Lost(true);
                return false;
            }
            if (stalled >= kStorageBudget) {
                m_givenUp = sequence;
                m_givenUpSlow = Reads() != readsAtStart;
                notAnswering = true;
                return false;
            }
            // A decoder that runs on and on has gone astray: the reader is ended and replaced.
            if (std::chrono::nanoseconds(account.running - runAtFirstLook) > longestRun) {
                Lost(true);
                return false;
            }
        }
    }

    std::uint64_t Reads() const { return m_launched.progress ? m_launched.progress->reads : 0; }

    // The processor time of every thread of the reader, in clock ticks, as the kernel counts it;
    // -1 where it does not tell.
    long long ProcessTicks() const
    {
        char text[512];
        const ssize_t got = m_launched.status < 0 ? -1 : ::pread(m_launched.status, text, sizeof text - 1, 0);
        if (got <= 0)
            return -1;
        text[got] = '\0';
        const char* at = std::strrchr(text, ')');
        // After the name: the state, then ten fields, then the user and system times.
        long long user = 0;
        long long system = 0;
        if (!at || std::sscanf(at + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lld %lld", &user, &system) != 2)
            return -1;
        return user + system;
    }

    // Whether the reader, which has neither read nor run for a while, sleeps in a call that waits
    // for no storage: a reader in a call answers or reads, it does not sleep. Where the kernel does
    // not tell which call it is in, it is taken as waiting for its storage.
    bool SilentForNothing() const
    {
        // A reader stopped (by a debugger, say) is waited for.
        if (State() != 'S')
            return false;
        char name[64];
        std::snprintf(name, sizeof name, "/proc/%d/syscall", static_cast<int>(m_launched.pid));
        const int opened = ::open(name, O_RDONLY | O_CLOEXEC);
        if (opened < 0)
            return false;
        char text[64] {};
        const ssize_t got = ::read(opened, text, sizeof text - 1);
        ::close(opened);
        long call = -1;
        if (got <= 0 || std::sscanf(text, "%ld", &call) != 1)
            return false;
        constexpr long kStorageCalls[] = { SYS_read, SYS_pread64, SYS_openat, SYS_newfstatat, SYS_fstat, SYS_statx,
            SYS_readlinkat, SYS_getdents64, SYS_close, SYS_inotify_add_watch, SYS_faccessat, SYS_lseek,
#ifdef SYS_open
            SYS_open, SYS_stat, SYS_lstat, SYS_readlink, SYS_access,
#endif
        };
        return std::find(std::begin(kStorageCalls), std::end(kStorageCalls), call) == std::end(kStorageCalls);
    }

    // The reader's state as the kernel tells it ('R' running or runnable, 'S' asleep, 'D' in a
    // wait it cannot leave, 'T' stopped...), 0 where it does not.
    char State() const
    {
        char text[512];
        const ssize_t got = m_launched.status < 0 ? -1 : ::pread(m_launched.status, text, sizeof text - 1, 0);
        if (got <= 0)
            return 0;
        text[got] = '\0';
        const char* name = std::strrchr(text, ')');
        return name && name[1] == ' ' ? name[2] : 0;
    }
    bool Runnable() const { return State() == 'R'; }

    // How long the reader has run, and waited for a processor, since it started (the scheduler's
    // account of it); none where the kernel does not tell.
    struct Account {
        std::int64_t running { 0 };
        std::int64_t waiting { 0 };
    };
    Account Schedule() const
    {
        char text[96];
        const ssize_t got = m_launched.schedule < 0 ? -1 : ::pread(m_launched.schedule, text, sizeof text - 1, 0);
        unsigned long long running = 0;
        unsigned long long waiting = 0;
        if (got <= 0)
            return {};
        text[got] = '\0';
        if (std::sscanf(text, "%llu %llu", &running, &waiting) != 2)
            return {};
        return { static_cast<std::int64_t>(running), static_cast<std::int64_t>(waiting) };
    }

    bool Send(Request& request, std::size_t length)
    {
        if (m_launched.socket < 0)
            return false;
        request.sequence = ++m_lastSequence;
        for (;;) {
            if (::send(m_launched.socket, &request, length, MSG_NOSIGNAL) >= 0)
                return true;
            if (errno != EINTR) {
                Lost(false);
                return false;
            }
        }
    }

    // Takes the answer awaited and the descriptor that came with it. An answer to a call given up
    // on is taken care of here: the windows that read pictures paint again. Anything else is a
    // reader gone wrong, which is replaced: a message of another size or cut short, descriptors
    // beyond one, an answer to no call out.
    bool Receive(Reply& reply)
    {
        for (;;) {
            Reply got;
            iovec bytes { &got.answer, sizeof got.answer };
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMostDescriptors)] {};
            msghdr message {};
            message.msg_iov = &bytes;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            const ssize_t length = ::recvmsg(m_launched.socket, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
            if (length < 0 && errno == EINTR)
                continue;
            if (length < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return false;
            const int descriptors = TakeDescriptors(message, got);
            const bool whole = length == static_cast<ssize_t>(sizeof got.answer) && !(message.msg_flags & (MSG_TRUNC | MSG_CTRUNC));
            const bool expected = whole && descriptors <= 1 && got.answer.sequence != 0
                && (got.answer.sequence == m_givenUp || got.answer.sequence == m_awaiting);
            if (!expected) {
                m_faulted = true;
                Lost(m_givenUp == 0 && m_calling);
                return false;
            }
            m_answeredAny = true;
            Count(got.answer);
            if (got.answer.sequence == m_givenUp) {
                // The reader has read what the paint gave up on: one more paint, which storage
                // that keeps what it read answers at once. Not for the call of that paint itself,
                // so that storage that keeps nothing brings no paint after paint.
                m_givenUp = 0;
                m_givenUpSlow = false;
                m_ticksAtRest = ProcessTicks();
                if (got.answer.sequence != m_lateRepaintCall) {
                    m_lateRepaintAsked = true;
                    RepaintPictureWindows();
                }
                return false;
            }
            std::swap(reply.answer, got.answer);
            std::swap(reply.descriptor, got.descriptor);
            return true;
        }
    }

    // Every descriptor that came with the message: the first into got, every other closed at once.
    // How many there were.
    static int TakeDescriptors(msghdr& message, Reply& got)
    {
        int count = 0;
        for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS || header->cmsg_len < CMSG_LEN(0))
                continue;
            const std::size_t inHeader = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (std::size_t i = 0; i < inHeader; ++i, ++count) {
                int descriptor = -1;
                std::memcpy(&descriptor, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
                if (got.descriptor < 0)
                    got.descriptor = descriptor;
                else
                    ::close(descriptor);
            }
        }
        return count;
    }

    static void Count(const Answer& answer)
    {
        tally.bmpRowsRead += answer.bmpRowsRead;
        tally.jpegPixelsDecoded += answer.jpegPixelsDecoded;
        tally.bytesHeldPeak = std::max<long long>(tally.bytesHeldPeak, answer.bytesHeldPeak - answer.bytesHeldBefore);
    }

    // The windows that read pictures paint again, and so start a reader again, once the delay
    // has passed; each failure doubles it.
    void RetryLater()
    {
        if (m_retryPending || !QCoreApplication::instance())
            return;
        m_retryPending = true;
        retriesScheduled.push_back(m_retryDelay);
        QTimer::singleShot(m_retryDelay, QCoreApplication::instance(), [this] {
            m_retryPending = false;
            RepaintPictureWindows();
        });
        m_retryDelay = std::min(m_retryDelay * 2, kLongestRetry);
    }

    // A reader that went away is reaped and replaced at the next call. The windows that read
    // pictures paint again with its successor, unless it died in the middle of a call without
    // ever having drawn: a reader that a picture ends, again and again, is not started over and
    // over by paints of its own.
    void Lost(bool inCall)
    {
        const bool repaint = m_answeredAny && (!inCall || m_drewAny);
        Close();
        if (repaint)
            RepaintPictureWindows();
    }

    // A reader runs only for a call: one that has run for long with none out (a thread of a
    // decoder gone astray, spinning) is ended, and replaced at the next call.
    void LookAtIdleReader()
    {
        if (m_calling || m_givenUp != 0 || m_ticksAtRest < 0)
            return;
        const long long ticks = ProcessTicks();
        if (ticks >= 0 && ticks - m_ticksAtRest > sysconf(_SC_CLK_TCK) * kLongestIdleRun.count() / 1000)
            Lost(false);
    }

    void Close()
    {
        // Called from the notifier's own signal too.
        if (m_notifier) {
            m_notifier->setEnabled(false);
            m_notifier.release()->deleteLater();
        }
        if (m_idleWatch) {
            m_idleWatch->stop();
            m_idleWatch.release()->deleteLater();
        }
        m_ticksAtRest = -1;
        m_launched.End();
        m_givenUp = 0;
        m_givenUpSlow = false;
    }

    void TakeAnswersWaiting()
    {
        Reply reply;
        while (m_launched.socket >= 0 && Receive(reply))
            reply.Clear();
    }

    Launched m_launched;
    bool m_answeredAny { false };
    bool m_drewAny { false };
    bool m_calling { false };
    // The reader answered the last call with what no call asks for.
    bool m_faulted { false };
    // The call whose answer is awaited now, 0 when none is.
    std::uint64_t m_awaiting { 0 };
    std::uint64_t m_lastSequence { 0 };
    std::uint64_t m_givenUp { 0 };
    // The call given up on had got on with its reads: the storage is slow, not stopped.
    bool m_givenUpSlow { false };
    // A late answer asked for one more paint; the call that paint made.
    bool m_lateRepaintAsked { false };
    std::uint64_t m_lateRepaintCall { 0 };
    std::uint32_t m_generation { 0 };
    std::chrono::milliseconds m_retryDelay { kFirstRetry };
    bool m_retryPending { false };
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<QTimer> m_idleWatch;
    // The reader's processor time as its last call ended; -1 while a call is out or none ended.
    long long m_ticksAtRest { -1 };
};

// Whether the descriptor is an inotify instance, as a watch handed over must be: on the kernel's
// anonymous inodes, and named so where /proc tells.
bool IsInotify(int descriptor)
{
    struct statfs system {};
    if (descriptor < 0 || ::fstatfs(descriptor, &system) != 0 || system.f_type != ANON_INODE_FS_MAGIC)
        return false;
    char link[64];
    char name[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    const ssize_t length = ::readlink(link, name, sizeof name);
    return length < 0 || std::string_view(name, static_cast<std::size_t>(length)) == "anon_inode:inotify";
}

// Only the path's own bytes are sent.
std::size_t WithPath(Request& request, const String& path)
{
    std::memcpy(request.path, path.c_str(), path.size() + 1);
    return offsetof(Request, path) + path.size() + 1;
}

bool Call(Request& request, std::size_t length, Reply& reply, Status& failure)
{
    return Channel::Instance().Call(request, length, reply, failure);
}

std::unique_ptr<MappedPixels> MapHanded(Reply& reply)
{
    const Memory& memory = reply.answer.memory;
    return MappedPixels::Map(reply.Take(), memory.number, Channel::Instance().Generation(), memory.width, memory.height,
        memory.stride, memory.pixelFormat);
}

} // namespace

void Start()
{
    Channel::Instance().Started();
}

Description Describe(const String& path, const Drawing* drawing)
{
    Description description;
    if (path.size() >= PATH_MAX) {
        description.status = FileNotFound;
        return description;
    }
    auto request = std::make_unique<Request>();
    request->ask = Ask::Describe;
    if (drawing) {
        request->drawing = 1;
        request->place = drawing->place;
        request->width = drawing->size.width();
        request->height = drawing->size.height();
    }
    const std::size_t length = WithPath(*request, path);
    Reply reply;
    if (!Call(*request, length, reply, description.status))
        return description;
    // A reader may read only the folders of its first picture: a picture elsewhere (a link that
    // now points elsewhere) is read by a new one.
    if (reply.answer.renew) {
        Channel::Instance().Replace();
        reply.Clear();
        if (!Call(*request, length, reply, description.status))
            return description;
    }
    const Answer& answer = reply.answer;
    description.status = answer.status;
    for (std::size_t at = 0; at < sizeof answer.target && answer.target[at] != '\0';) {
        const std::size_t size = strnlen(answer.target + at, sizeof answer.target - at);
        (description.target.empty() ? description.target : description.links.emplace_back()) = String(answer.target + at, size);
        at += size + 1;
    }
    description.refusal = { answer.refusal.kind, answer.refusal.present, answer.refusal.promised, answer.refusal.pixels,
        String(answer.refusal.what, strnlen(answer.refusal.what, sizeof answer.refusal.what)) };
    if (answer.status != Ok)
        return description;
    description.size = QSize(answer.width, answer.height);
    description.formatName = String(answer.formatName, strnlen(answer.formatName, sizeof answer.formatName));
    if (!drawing)
        return description;
    description.drawn = answer.drawn;
    const bool handsOver = answer.drawn == Ok && answer.memory.width > 0;
    if (handsOver != (reply.descriptor >= 0)) {
        Channel::Instance().Fault();
        description.drawn = GenericError;
        return description;
    }
    if (handsOver) {
        description.pixels = MapHanded(reply);
        description.origin = QPoint(answer.memory.left, answer.memory.top);
        // No room to map it is this process's matter; anything but sealed memory of the size the
        // answer says is the reader's fault.
        if (!description.pixels && errno == ENOMEM) {
            description.drawn = OutOfMemory;
        } else if (!description.pixels) {
            Channel::Instance().Fault();
            description.drawn = GenericError;
        }
    }
    if (description.drawn == Ok)
        Channel::Instance().Drew();
    return description;
}

int WatchFolder(const String& folder)
{
    if (folder.size() >= PATH_MAX)
        return -1;
    auto request = std::make_unique<Request>();
    request->ask = Ask::WatchFolder;
    const std::size_t length = WithPath(*request, folder);
    Reply reply;
    Status failure = GenericError;
    if (!Call(*request, length, reply, failure) || reply.answer.status != Ok)
        return -1;
    if (!IsInotify(reply.descriptor)) {
        Channel::Instance().Fault();
        return -1;
    }
    return reply.Take();
}

} // namespace gdiplus::reader

namespace gdiplus {

long long PictureReaderCalls() { return reader::tally.calls; }
void SetLongestReaderRun(std::chrono::nanoseconds run) { reader::longestRun = run; }
void RefuseReaderStarts(bool refused) { reader::startsRefused = refused; }
std::vector<std::chrono::milliseconds> ReaderRetriesScheduled() { return reader::retriesScheduled; }
long long BmpRowsRead() { return reader::tally.bmpRowsRead; }
long long JpegPixelsDecoded() { return reader::tally.jpegPixelsDecoded; }
long long PictureBytesHeldPeak() { return reader::tally.bytesHeldPeak; }
void ResetPictureBytesHeldPeak() { reader::tally.bytesHeldPeak = 0; }

} // namespace gdiplus
