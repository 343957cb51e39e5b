// The picture reader: a process of the program's own that makes every file-system call of its
// pictures and holds every decoder. Storage that stops answering holds the reader, and a file that
// crashes a decoder ends it, never the window; the program replaces a reader that ended.
//
// Its rules. It starts afresh from the program's executable with an empty environment, before Qt is
// set up, and may allocate and use its decoders freely. It keeps nothing of the program's open but
// its channel and its progress page, loads every library it will use, and walls itself off before
// its first request (ReaderWalls.h), and to the folders of its first picture before it reads it
// (ReadableFolders.h). Each request is answered afresh from the file: nothing of a picture is kept.

#include "ReaderServe.h"

#include "IsalLibrary.h"

#include "gdiplus/Reader.h"

#include "DecodeBudget.h"
#include "HeldMemory.h"
#include "LinkTarget.h"
#include "MemoryLimit.h"
#include "PictureFile.h"
#include "ReaderCounters.h"
#include "ReaderDrawing.h"
#include "ReaderProgress.h"
#include "ReaderWalls.h"

#include <QBuffer>
#include <QImageReader>
#include <QThreadPool>

#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace gdiplus::reader {

namespace {

// A watch of the folder for what changes its entries and their files: an inotify descriptor of its
// own, handed to the program, which reads its events without touching the storage.
int WatchFolder(const char* folder)
{
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0)
        return -1;
    constexpr std::uint32_t kChanges = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM
        | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    const int added = inotify_add_watch(watch, folder, kChanges);
    NoteProgress();
    if (added < 0) {
        ::close(watch);
        return -1;
    }
    return watch;
}

// Where a picture that is a link leads, then each link on the way there, one after another, each
// ended by a zero byte, as many as fit.
void PackTargets(const char* path, char* into, std::size_t size)
{
    const std::string target = LinkTarget(path);
    if (target.empty() || target.size() + 1 > size)
        return;
    std::size_t at = 0;
    const auto put = [&](const std::string& text) {
        if (at + text.size() + 1 > size)
            return false;
        std::memcpy(into + at, text.c_str(), text.size() + 1);
        at += text.size() + 1;
        return true;
    };
    put(target);
    for (const std::string& link : LinksAfter(path))
        if (link != target && !put(link))
            break;
}

// Sends the answer, with a descriptor for the program when there is one.
void Send(const Answer& answer, int descriptor)
{
    iovec bytes { const_cast<Answer*>(&answer), sizeof answer };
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
    while (::sendmsg(kChannel, &message, MSG_NOSIGNAL) < 0 && errno == EINTR) { }
}

// Loads every image plugin of Qt's, which the walls let in no more, with the libraries they need.
void LoadImagePlugins()
{
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        QBuffer nothing;
        nothing.open(QIODevice::ReadOnly);
        QImageReader(&nothing, format).canRead();
    }
}

[[noreturn]] void Serve(FromInside tryFromInside, AnswerInstead answerInstead)
{
    // Memory that a file-size limit (ulimit -f) leaves no room for is no memory for the picture,
    // not the reader's end.
    signal(SIGXFSZ, SIG_IGN);
    // Standard input and output are the null device already; the progress page is the program's.
    void* page = ::mmap(nullptr, sizeof(ProgressPage), PROT_READ | PROT_WRITE, MAP_SHARED, kProgressPage, 0);
    if (page != MAP_FAILED)
        UseProgressPage(static_cast<ProgressPage*>(page));
    // Threads that Qt starts to convert large pictures stay: a process limit reached later never
    // leaves one of its conversions waiting for a thread that cannot start.
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
    LimitReaderAddressSpace();
    const Walls walls = WallOffReader();
    auto request = std::make_unique<Request>();
    Server server(walls == Walls::Down ? Confinement::Impossible : Confinement::ToItsPicture, tryFromInside);
    for (;;) {
        std::memset(static_cast<void*>(request.get()), 0, sizeof(Request));
        const ssize_t got = ::recv(kChannel, request.get(), sizeof(Request), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < static_cast<ssize_t>(offsetof(Request, path)))
            _exit(0);
        request->path[sizeof request->path - 1] = '\0';
        int handOver = -1;
        const Answer answer = server.Handle(*request, handOver);
        if (!answerInstead || !answerInstead(*request, answer, handOver))
            Send(answer, handOver);
    }
}

} // namespace

void ServeIfAsked(int argc, char** argv, FromInside tryFromInside, AnswerInstead answerInstead)
{
    struct stat channel {};
    if (argc != 2 || std::strcmp(argv[1], kArgument) != 0 || ::fstat(kChannel, &channel) != 0 || !S_ISSOCK(channel.st_mode))
        return;
    // The program started it with every signal blocked. It ends with the program, as soon as
    // whatever call it waits in comes back; a program that already went away closed the channel.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Loaded before the walls go up, which let no library in.
    Isal();
    LoadImagePlugins();
    Serve(tryFromInside, answerInstead);
}

Answer Server::Handle(const Request& request, int& handOver)
{
    handOver = -1;
    if (m_watch >= 0)
        ::close(m_watch);
    m_watch = -1;
    // The last drawing has gone to the program: its memory is kept for the next one.
    if (m_drawn)
        RowMemory::Keep(std::move(m_drawn));
    Answer answer {};
    answer.sequence = request.sequence;
    answer.ask = request.ask;
    answer.status = GenericError;
    answer.drawn = GenericError;
    const long long rowsBefore = counters::bmpRowsRead;
    const long long pixelsBefore = counters::jpegPixelsDecoded;
    held::ResetPeak();
    answer.bytesHeldBefore = held::Now();
    try {
        switch (request.ask) {
        case Ask::Describe:
            Describe(request, answer, handOver);
            break;
        case Ask::WatchFolder:
            if (m_confinement == Confinement::Impossible)
                break;
            m_watch = handOver = WatchFolder(request.path);
            answer.status = handOver >= 0 ? Ok : FileNotFound;
            break;
        }
    } catch (const std::bad_alloc&) {
        answer.status = OutOfMemory;
        handOver = -1;
    }
    answer.bmpRowsRead = counters::bmpRowsRead - rowsBefore;
    answer.jpegPixelsDecoded = counters::jpegPixelsDecoded - pixelsBefore;
    answer.bytesHeldPeak = held::Peak();
    return answer;
}

void Server::Describe(const Request& request, Answer& answer, int& handOver)
{
    if (m_confinement == Confinement::Impossible) {
        answer.status = AccessDenied;
        answer.refusal.kind = RefusalKind::Unwalled;
        return;
    }
    if (m_confinement == Confinement::ToItsPicture && !m_readable.MayRead(request.path)) {
        answer.renew = 1;
        return;
    }
    if (m_tryFromInside)
        std::exchange(m_tryFromInside, nullptr)(request.path);
    PackTargets(request.path, answer.target, sizeof answer.target);
    Picture picture;
    answer.status = ReadPictureFile(request.path, picture);
    answer.refusal = picture.refusal;
    if (answer.status != Ok)
        return;
    std::strncpy(answer.formatName, picture.formatName.c_str(), sizeof answer.formatName - 1);
    const QSize size = picture.rows ? picture.rows->Rows().size()
        : picture.whole              ? picture.whole->Image().size()
                                     : picture.deferredJpegSize;
    answer.width = size.width();
    answer.height = size.height();
    if (request.drawing) {
        DecodeBudget::Start(static_cast<std::uint64_t>(size.width()) * static_cast<std::uint64_t>(size.height()));
        try {
            answer.drawn = Draw(picture, request, answer, handOver);
            // Described, then not decoded: too slow to decode, damaged, or its pixels end before
            // the header's promise.
            if (answer.drawn == UnknownImageFormat && answer.refusal.kind == RefusalKind::None)
                answer.refusal.kind = DecodeBudget::WasSpent()                   ? RefusalKind::TooLong
                    : picture.rows && picture.rows->Damaged() ? RefusalKind::Damaged
                                                              : RefusalKind::CutShort;
        } catch (const std::bad_alloc&) {
            answer.drawn = OutOfMemory;
            handOver = -1;
        }
        DecodeBudget::Stop();
    }
    RowMemory::Keep(std::move(picture.whole));
}

// Reads what the drawing samples (the rows and columns of a picture read by rows, a JPEG at the
// size drawn), and draws the part in view.
Status Server::Draw(const Picture& picture, const Request& request, Answer& answer, int& handOver)
{
    const StretchPlace& place = request.place;
    std::unique_ptr<RowMemory> decoded;
    const QImage* source = nullptr;
    StretchPlan plan;
    if (picture.rows) {
        source = &picture.rows->Rows();
        plan = PlanStretch(place, source->size());
        if (plan.source.isEmpty())
            return Ok;
        if (!picture.rows->Read(SampledRows(plan, place), SampledColumns(plan, place)))
            return picture.rows->ReadFailure();
    } else if (picture.whole) {
        source = &picture.whole->Image();
        plan = PlanStretch(place, source->size());
    } else if (picture.deferredJpegFile) {
        Status status = UnknownImageFormat;
        QSizeF extent;
        decoded = DecodeDeferredJpeg(picture, QSize(request.width, request.height), place, status, extent);
        if (!decoded)
            return status;
        source = &decoded->Image();
        plan = PlanStretch(place, extent);
    } else {
        return GenericError;
    }
    Drawn drawn = DrawInView(*source, plan, place);
    RowMemory::Keep(std::move(decoded));
    if (drawn.outOfMemory)
        return OutOfMemory;
    if (!drawn.memory)
        return Ok;
    const QImage& image = drawn.memory->Image();
    answer.memory.left = drawn.origin.x();
    answer.memory.top = drawn.origin.y();
    answer.memory.width = image.width();
    answer.memory.height = image.height();
    answer.memory.pixelFormat = static_cast<std::int32_t>(image.format());
    answer.memory.stride = image.bytesPerLine();
    answer.memory.number = drawn.memory->Number();
    handOver = drawn.memory->Descriptor();
    m_drawn = std::move(drawn.memory);
    return Ok;
}

} // namespace gdiplus::reader

void gdiplus::ServePicturesIfAsked(int argc, char** argv)
{
    reader::ServeIfAsked(argc, argv);
}
