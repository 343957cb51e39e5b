// The program's side of the storage helper: starts it, sends it requests and waits for their
// replies within a picture's budget, and replaces it when it dies.

#include "StorageHelper.h"

#include "HelperProtocol.h"
#include "HelperServe.h"
#include "PictureWatch.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace gdiplus::storage {

namespace {

// How long a call may keep the helper busy, running or waiting for a processor, before it counts
// as not answering all the same: far beyond what any call needs on a machine however busy.
constexpr std::chrono::seconds kLongestBusyCall { 5 };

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
        // The kernel is asked how the helper spent the wait only once the call has outlasted its
        // allowance, or the budget is gone: until then the call spends none of the budget and is
        // not given up on, however the helper spent it.
        const std::int64_t busyAtStart = BusyNanoseconds();
        // Up to until: the reply's sending, once it has come.
        const auto stalled = [&](std::chrono::steady_clock::time_point until) {
            std::chrono::nanoseconds waited = until - start;
            if (waited <= allowance && budget.Remaining().count() > 0)
                return waited;
            if (const std::int64_t busy = BusyNanoseconds(); busyAtStart >= 0 && busy >= busyAtStart)
                waited -= std::chrono::nanoseconds(busy - busyAtStart);
            return std::max(waited, std::chrono::nanoseconds::zero());
        };
        // Only what the call stalls beyond its allowance is spent.
        const auto spend = [&](std::chrono::steady_clock::time_point until) {
            budget.Spend(std::max<std::chrono::nanoseconds>(std::chrono::nanoseconds::zero(), stalled(until) - allowance));
        };
        for (;;) {
            const auto left = budget.Remaining() + allowance - stalled(std::chrono::steady_clock::now());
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
                spend(std::chrono::steady_clock::now());
                if (ready == 0) {
                    GiveUp(request.sequence);
                    notAnswering = true;
                }
                return false;
            }
            Reply got {};
            if (!Receive(got)) {
                spend(std::chrono::steady_clock::now());
                return false;
            }
            if (got.sequence == request.sequence) {
                // A program that was kept from its processor once the reply was sent did not
                // wait for the storage meanwhile.
                const auto sent = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(got.answeredAt));
                spend(std::clamp(sent, start, std::chrono::steady_clock::now()));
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
            if (::send(m_socket, &request, length, MSG_NOSIGNAL) >= 0)
                return true;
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

