// The picture reader, the process of the program's own that makes every file-system call of the
// picture and decodes it: killed, it is reaped and replaced, and the view paints its picture again
// by itself; it runs walled off, with nothing of the program's but its channel.

#include "AddressSpace.h"
#include "GraphicsSession.h"
#include "LoopRounds.h"
#include "PaintCounter.h"
#include "Pictures.h"
#include "Readers.h"
#include "TestMain.h"
#include "ViewScene.h"

#include "Unit1.h"
#include "gdiplus/Diagnostics.h"
#include "rtl/Translation.h"
#include "vcl/Application.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryFile>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <thread>

#include <cmath>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <system_error>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true; // whose own calls the reader's filter does not know
#else
constexpr bool kAddressSanitizer = false;
#endif

// The processes this one started and has not reaped.
QList<pid_t> Children()
{
    return readers::Children();
}

// Whether the thread waits in the program's wait for an answer of the reader: a poll of one
// descriptor, looking every 10 ms.
bool WaitsForTheReader(pid_t thread)
{
    QFile call(QString("/proc/self/task/%1/syscall").arg(thread));
    if (!call.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> fields = call.readAll().trimmed().split(' ');
    return fields.size() >= 4 && fields[0] == QByteArray::number(SYS_poll) && fields[2] == "0x1" && fields[3] == "0xa";
}

// The main window shown, its picture drawn and every repaint done, and the reader that drew it.
bool ShowDrawn(TMyPanel*& view, pid_t& reader)
{
    view = scene::OpenMainWindow();
    if (!view)
        return false;
    Form1->Show();
    const scene::Expectation drawn = scene::ForView(0.0f, 0.0f, 1.0f, pictures::FixtureColor().rgb());
    if (!QTest::qWaitForWindowExposed(Form1->Handle()) || !scene::Compare(scene::RenderView(view), drawn).isEmpty()
        || !rounds::AwaitRepaint(Form1->Handle()))
        return false;
    // Nor one to come: the picture written by an earlier case may still be settling.
    if (!QTest::qWaitFor([] { return !gdiplus::PictureSettlesAt(); }, 20000) || !rounds::AwaitRepaint(Form1->Handle()))
        return false;
    reader = Children().value(0);
    return reader > 0;
}

// What the process's descriptors lead to.
QStringList OpenFiles(pid_t process)
{
    QStringList targets;
    const QString folder = QString("/proc/%1/fd").arg(process);
    for (const QString& fd : QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files)) {
        std::error_code error;
        targets << QString::fromStdString(std::filesystem::read_symlink((folder + "/" + fd).toStdString(), error).string());
    }
    return targets;
}

bool HasThePictureOpen(pid_t process)
{
    const QStringList targets = OpenFiles(process);
    return std::any_of(targets.begin(), targets.end(), [](const QString& target) { return QFileInfo(target) == QFileInfo(pictures::PicturePath()); });
}

// Ends the reader and waits until it is gone; the next call starts another.
bool EndReader(pid_t reader)
{
    return ::kill(reader, SIGKILL) == 0 && QTest::qWaitFor([reader] { return !Children().contains(reader); }, 20000);
}

} // namespace

class PictureReaderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void aKilledReaderIsReapedAndReplaced();
    void aStoppedReaderIsGivenUpOnUntilItAnswers();
    void aReaderThatDiesInACallIsReplacedOnce();
    void aPictureThatEndsEveryReaderIsNotRetriedByItself();
    void aReaderGoneUnseenIsReplacedWithinThePaint();
    void aReaderThatCouldNotStartIsTriedAgain();
    void theRetriesOfAStartWaitLongerEachTime();
    void theReaderEndsWithTheProgram();
    void longPaintsDoNotAddUpToADecoderGoneAstray();
    void theReaderIsWalledOff();
    void theReaderHoldsNoPictureOnceItAnswered();
    void aReaderUnderAnAddressSpaceLimitHoldsHalfOfWhatItLeaves();

private:
    GraphicsSession m_session;
};

void PictureReaderTest::initTestCase()
{
    if (!QFileInfo::exists("/proc/self/task"))
        QSKIP("needs /proc to find the reader");
    pictures::WriteSolid(pictures::PicturePath(), 7, 5, pictures::FixtureColor());
}

void PictureReaderTest::cleanup()
{
    scene::CloseMainWindow();
}

void PictureReaderTest::aKilledReaderIsReapedAndReplaced()
{
    TMyPanel* view = scene::OpenMainWindow();
    QVERIFY(view);
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1->Handle()));
    PaintCounter counter;
    view->Handle()->installEventFilter(&counter);
    view->Invalidate();
    QTRY_VERIFY_WITH_TIMEOUT(counter.paints > 0, 20000);
    QVERIFY(rounds::AwaitRepaint(Form1->Handle()));
    const QList<pid_t> before = Children();
    QCOMPARE(before.size(), 1);

    // Each new reader hands its drawings over in memory numbered as the first one's was: the
    // view draws what the new reader drew, the picture rewritten in a colour of its own each time.
    const QColor colours[] = { QColor(200, 30, 40), QColor(20, 160, 60), QColor(30, 40, 210) };
    for (const QColor& colour : colours) {
        counter.paints = 0;
        const pid_t reader = Children().value(0);
        QVERIFY(reader > 0);
        QCOMPARE(::kill(reader, SIGKILL), 0);
        // No input: the view paints again once the reader is gone, and reads through a new one.
        QTRY_VERIFY_WITH_TIMEOUT(counter.paints > 0, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QString("/proc/%1").arg(reader)), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(Children().size(), 1, 20000);
        QVERIFY(Children().front() != reader);
        pictures::WriteSolid(pictures::PicturePath(), 7, 5, colour);
        const QString difference = scene::Compare(scene::RenderView(view), scene::ForView(0.0f, 0.0f, 1.0f, colour.rgb()));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
    QCOMPARE(Children().size(), 1);
    pictures::WriteSolid(pictures::PicturePath(), 7, 5, pictures::FixtureColor());
}

// A reader that does not get on (here: stopped, so neither running nor waiting for a processor,
// as one held by its storage) is given up on: the view draws the outline alone, and paints while
// that call is out do not wait for the reader. Once
// it answers, the view paints again by itself and draws its picture.
void PictureReaderTest::aStoppedReaderIsGivenUpOnUntilItAnswers()
{
    TMyPanel* view = nullptr;
    pid_t reader = 0;
    QVERIFY(ShowDrawn(view, reader));
    const scene::Expectation drawn = scene::ForView(0.0f, 0.0f, 1.0f, pictures::FixtureColor().rgb());

    QCOMPARE(::kill(reader, SIGSTOP), 0);
    scene::Expectation outlineAlone = drawn;
    outlineAlone.picture = false;
    const QString stalled = scene::Compare(scene::RenderView(view), outlineAlone);
    // While that call is still out, a paint does not wait for the reader at all.
    const pid_t main = static_cast<pid_t>(::syscall(SYS_gettid));
    std::atomic<bool> painting { true };
    std::atomic<bool> waited { false };
    std::thread watcher([&] {
        while (painting && !waited)
            waited = WaitsForTheReader(main);
    });
    const QString refused = scene::Compare(scene::RenderView(view), outlineAlone);
    painting = false;
    watcher.join();
    ::kill(reader, SIGCONT);
    QVERIFY2(stalled.isEmpty(), qPrintable(stalled));
    QVERIFY2(refused.isEmpty(), qPrintable(refused));
    QVERIFY2(!waited, "a paint waited for a reader that a call given up on still holds");

    PaintCounter counter;
    view->Handle()->installEventFilter(&counter);
    QTRY_VERIFY_WITH_TIMEOUT(counter.paints > 0, 20000);
    QVERIFY(rounds::AwaitRepaint(Form1->Handle()));
    const QString difference = scene::Compare(scene::RenderView(view), drawn);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(Children(), QList<pid_t> { reader });
    // Nothing of the call given up on is kept: a mount of slow storage can be taken away.
    QVERIFY(!HasThePictureOpen(reader));
}

// The reader ends in the middle of a call, as when a decoder crashes on a hostile file: that paint
// draws the outline alone, and the view paints again with a new reader, once.
void PictureReaderTest::aReaderThatDiesInACallIsReplacedOnce()
{
    TMyPanel* view = nullptr;
    pid_t reader = 0;
    QVERIFY(ShowDrawn(view, reader));
    const scene::Expectation drawn = scene::ForView(0.0f, 0.0f, 1.0f, pictures::FixtureColor().rgb());

    // Stopped, it takes the next request and holds it; it is ended once this thread waits for it.
    QCOMPARE(::kill(reader, SIGSTOP), 0);
    const pid_t main = static_cast<pid_t>(::syscall(SYS_gettid));
    std::atomic<bool> killed { false };
    std::thread killer([&] {
        while (!WaitsForTheReader(main))
            std::this_thread::yield();
        killed = ::kill(reader, SIGKILL) == 0;
    });
    const QImage met = scene::RenderView(view);
    killer.join();
    QVERIFY(killed);
    scene::Expectation outlineAlone = drawn;
    outlineAlone.picture = false;
    const QString ended = scene::Compare(met, outlineAlone);
    QVERIFY2(ended.isEmpty(), qPrintable(ended));

    PaintCounter counter;
    view->Handle()->installEventFilter(&counter);
    QTRY_VERIFY_WITH_TIMEOUT(counter.paints > 0, 20000);
    QVERIFY(rounds::AwaitRepaint(Form1->Handle()));
    QCOMPARE(counter.paints, 1);
    const QString difference = scene::Compare(scene::RenderView(view), drawn);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QTRY_COMPARE_WITH_TIMEOUT(Children().size(), 1, 20000);
    QVERIFY(Children().front() != reader);
}

// A file that ends the reader before any drawing of that reader's (as one crashing its decoder):
// the view does not paint again by itself, and no new reader starts, until the user acts.
void PictureReaderTest::aPictureThatEndsEveryReaderIsNotRetriedByItself()
{
    readers::EndAll();
    pictures::WriteBytes(pictures::PicturePath(), QByteArray("BM not a picture at all"));
    const auto restore = qScopeGuard([] { pictures::WriteSolid(pictures::PicturePath(), 7, 5, pictures::FixtureColor()); });
    TMyPanel* view = scene::OpenMainWindow();
    QVERIFY(view);
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1->Handle()));
    // Answered, not drawn; and the paint that the file's writing brings is done too.
    scene::RenderView(view);
    QVERIFY(rounds::AwaitRepaint(Form1->Handle()));
    QTRY_VERIFY_WITH_TIMEOUT(!gdiplus::PictureSettlesAt(), 20000);
    QVERIFY(rounds::AwaitRepaint(Form1->Handle()));
    const pid_t reader = Children().value(0);
    QVERIFY(reader > 0);

    QCOMPARE(::kill(reader, SIGSTOP), 0);
    const pid_t main = static_cast<pid_t>(::syscall(SYS_gettid));
    std::thread killer([&] {
        while (!WaitsForTheReader(main))
            std::this_thread::yield();
        ::kill(reader, SIGKILL);
    });
    scene::RenderView(view);
    killer.join();
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QString("/proc/%1").arg(reader)), 20000);

    PaintCounter counter;
    view->Handle()->installEventFilter(&counter);
    QVERIFY(rounds::AwaitQueuedCalls());
    QVERIFY(rounds::AwaitRepaint(Form1->Handle()));
    QCOMPARE(counter.paints, 0);
    QCOMPARE(Children(), QList<pid_t> {});
}

// The reader ended and its end not yet noticed by the loop (it is not even reaped): the next
// paint finds the channel closed, starts a new reader and asks it again, and draws the picture.
void PictureReaderTest::aReaderGoneUnseenIsReplacedWithinThePaint()
{
    TMyPanel* view = nullptr;
    pid_t reader = 0;
    QVERIFY(ShowDrawn(view, reader));
    // Ended, every thread of it, and not reaped; no event has been handled since.
    const int watch = static_cast<int>(::syscall(SYS_pidfd_open, reader, 0));
    QVERIFY(watch >= 0);
    const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
    QCOMPARE(::kill(reader, SIGKILL), 0);
    pollfd ended { watch, POLLIN, 0 };
    while (::poll(&ended, 1, -1) < 0) { }
    const QString difference = scene::Compare(scene::RenderView(view), scene::ForView(0.0f, 0.0f, 1.0f, pictures::FixtureColor().rgb()));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// No reader could be started when the last one died (no room for a process, say): the view draws
// the outline alone, and once one can start again, the picture comes back with no input.
void PictureReaderTest::aReaderThatCouldNotStartIsTriedAgain()
{
    TMyPanel* view = nullptr;
    pid_t reader = 0;
    QVERIFY(ShowDrawn(view, reader));
    const auto allow = qScopeGuard([] { gdiplus::RefuseReaderStarts(false); });
    gdiplus::RefuseReaderStarts(true);
    PaintCounter counter;
    view->Handle()->installEventFilter(&counter);
    QVERIFY(EndReader(reader));
    QTRY_VERIFY_WITH_TIMEOUT(counter.paints > 0, 20000);
    scene::Expectation outlineAlone = scene::ForView(0.0f, 0.0f, 1.0f, pictures::FixtureColor().rgb());
    outlineAlone.picture = false;
    const QString without = scene::Compare(scene::RenderView(view), outlineAlone);
    QVERIFY2(without.isEmpty(), qPrintable(without));
    // Tried again without a word from the user: still refused, then let through.
    const int paintsBefore = counter.paints;
    QTRY_VERIFY_WITH_TIMEOUT(counter.paints > paintsBefore, 20000);
    QCOMPARE(Children(), QList<pid_t> {});
    gdiplus::RefuseReaderStarts(false);
    QTRY_COMPARE_WITH_TIMEOUT(Children().size(), 1, 30000);
    QVERIFY(rounds::AwaitRepaint(Form1->Handle()));
    const QString difference = scene::Compare(scene::RenderView(view), scene::ForView(0.0f, 0.0f, 1.0f, pictures::FixtureColor().rgb()));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// Each retry waits twice as long as the one before, from half a second up to eight; a reader that
// started puts the next retry back to half a second.
void PictureReaderTest::theRetriesOfAStartWaitLongerEachTime()
{
    using std::chrono::milliseconds;
    TMyPanel* view = nullptr;
    pid_t reader = 0;
    QVERIFY(ShowDrawn(view, reader));
    const auto allow = qScopeGuard([] { gdiplus::RefuseReaderStarts(false); });
    const std::size_t before = gdiplus::ReaderRetriesScheduled().size();
    const auto scheduled = [&] {
        const std::vector<milliseconds> all = gdiplus::ReaderRetriesScheduled();
        return std::vector<milliseconds>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    };
    gdiplus::RefuseReaderStarts(true);
    QVERIFY(EndReader(reader));
    QTRY_VERIFY_WITH_TIMEOUT(scheduled().size() >= 6, 120000);
    const std::vector<milliseconds> expected { milliseconds(500), milliseconds(1000), milliseconds(2000), milliseconds(4000),
        milliseconds(8000), milliseconds(8000) };
    QVERIFY(std::equal(expected.begin(), expected.end(), scheduled().begin()));
    gdiplus::RefuseReaderStarts(false);
    QTRY_COMPARE_WITH_TIMEOUT(Children().size(), 1, 30000);
    QVERIFY(rounds::AwaitRepaint(Form1->Handle()));
    const std::size_t started = scheduled().size();
    gdiplus::RefuseReaderStarts(true);
    QVERIFY(EndReader(Children().value(0)));
    QTRY_VERIFY_WITH_TIMEOUT(scheduled().size() > started, 30000);
    QCOMPARE(scheduled()[started], milliseconds(500));
}

// A program that ends without a word (killed, crashed) takes its reader with it, even a reader
// that is held and does not run, as one stuck on storage that hangs.
void PictureReaderTest::theReaderEndsWithTheProgram()
{
    // Orphans come to this process, which can then tell when the reader has ended.
    QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.start(WORLDPAGE_EXECUTABLE, {});
    QVERIFY(program.waitForStarted());
    const auto programPid = static_cast<pid_t>(program.processId());
    pid_t reader = 0;
    // Stopped once it waits for requests, past its start (held before it, a reader would wait
    // there for ever for a signal to go on).
    const auto waitsForRequests = [&reader] {
        QFile call(QString("/proc/%1/syscall").arg(reader));
        return call.open(QIODevice::ReadOnly) && call.readAll().split(' ').value(0) == QByteArray::number(SYS_recvfrom);
    };
    QTRY_VERIFY_WITH_TIMEOUT((reader = readers::ChildrenOf(programPid).value(0)) > 0 && waitsForRequests(), 20000);
    QCOMPARE(::kill(reader, SIGSTOP), 0);
    QCOMPARE(::kill(programPid, SIGKILL), 0);
    QVERIFY(program.waitForFinished());
    int status = 0;
    bool reaped = false;
    const auto endLeftOver = qScopeGuard([&] {
        if (!reaped && ::kill(reader, SIGKILL) == 0)
            ::waitpid(reader, &status, 0);
    });
    QTRY_VERIFY_WITH_TIMEOUT(reaped = reaped || ::waitpid(reader, &status, WNOHANG) == reader, 20000);
    QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// The processor time a call may take is counted from that call on: many paints, each well within
// it and together far beyond it, keep the same reader and draw their picture.
void PictureReaderTest::longPaintsDoNotAddUpToADecoderGoneAstray()
{
    // A PNG, decoded whole at every paint: tens of milliseconds of the reader's time each, so that
    // the program looks at the reader's account during each call.
    const QString path = pictures::PicturePath();
    const auto restore = qScopeGuard([&] {
        gdiplus::SetLongestReaderRun(std::chrono::seconds(20));
        pictures::WriteSolid(path, 7, 5, pictures::FixtureColor());
    });
    QImage picture(2000, 2000, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 3) & 0xFF, ((x ^ y) * 5) & 0xFF));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(picture.save(&buffer, "PNG", 0));
    pictures::WriteBytes(path, png);

    TMyPanel* view = scene::OpenMainWindow();
    QVERIFY(view);
    scene::RenderView(view);
    const pid_t reader = Children().value(0);
    QVERIFY(reader > 0);
    const auto readerTime = [reader] {
        QFile stat(QString("/proc/%1/schedstat").arg(reader));
        return stat.open(QIODevice::ReadOnly) ? std::chrono::nanoseconds(stat.readAll().split(' ').value(0).toLongLong())
                                              : std::chrono::nanoseconds(0);
    };
    const std::chrono::nanoseconds started = readerTime();
    // Four paints' worth, at the least: the limit is passed within the first few.
    scene::RenderView(view);
    const std::chrono::nanoseconds aPaint = readerTime() - started;
    gdiplus::SetLongestReaderRun(aPaint * 4);
    for (int paint = 0; paint < 12; ++paint) {
        const QImage shown = scene::RenderView(view);
        const int middle = qRound(50 * shown.devicePixelRatio());
        QVERIFY2(shown.pixel(middle, middle) != qRgb(255, 255, 255), "the picture was not drawn");
    }
    QVERIFY(readerTime() - started > aPaint * 8);
    QCOMPARE(Children(), QList<pid_t> { reader });
}

// No new privileges, a system-call filter, and nothing of the program's open but its channel:
// not even a descriptor that the program was given open without close-on-exec.
void PictureReaderTest::theReaderIsWalledOff()
{
    readers::EndAll();
    QTemporaryFile inherited;
    QVERIFY(inherited.open());
    const int handedDown = ::open(QFile::encodeName(inherited.fileName()).constData(), O_RDONLY);
    QVERIFY(handedDown >= 0);
    const auto closeHandedDown = qScopeGuard([handedDown] { ::close(handedDown); });
    TMyPanel* view = scene::OpenMainWindow();
    QVERIFY(view);
    const QString difference = scene::Compare(scene::RenderView(view), scene::ForView(0.0f, 0.0f, 1.0f, pictures::FixtureColor().rgb()));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(Children().size(), 1);
    const pid_t reader = Children().front();
    QFile status(QString("/proc/%1/status").arg(reader));
    QVERIFY(status.open(QIODevice::ReadOnly));
    const QByteArray text = status.readAll();
    QVERIFY2(text.contains("\nNoNewPrivs:\t1\n"), text.constData());
    if (!kAddressSanitizer)
        QVERIFY2(text.contains("\nSeccomp:\t2\n"), text.constData());
    // Its descriptors: standard input, output and error on /dev/null, its channel and progress
    // page, the memory it hands drawings over in, the watch of files it has open, and its threads'
    // wake-ups.
    for (const QString& target : OpenFiles(reader)) {
        const bool itsOwn = target == "/dev/null" || target.startsWith("socket:") || target.contains("inotify")
            || target == "anon_inode:[eventfd]" || target.startsWith("/memfd:progress") || target.startsWith("/memfd:picture");
        QVERIFY2(itsOwn, qPrintable(target));
    }
}

// Each paint's request is answered afresh from the file, which the reader closes before it
// answers: nothing of the picture stays open between paints.
void PictureReaderTest::theReaderHoldsNoPictureOnceItAnswered()
{
    TMyPanel* view = scene::OpenMainWindow();
    QVERIFY(view);
    scene::RenderView(view);
    QCOMPARE(Children().size(), 1);
    QVERIFY(!HasThePictureOpen(Children().front()));
}

// A reader started under an address-space limit (ulimit -v) decodes no picture that needs more
// than half of what the limit leaves it, as decoding and converting may hold two copies at once:
// a picture that would need three quarters of it is not drawn, and the readout says it is too
// large, where the whole of what is left would have let its decoder try.
void PictureReaderTest::aReaderUnderAnAddressSpaceLimitHoldsHalfOfWhatItLeaves()
{
    if (kAddressSanitizer)
        QSKIP("the address sanitizer reserves more address space than any limit leaves");
    TMyPanel* view = nullptr;
    pid_t reader = 0;
    QVERIFY(ShowDrawn(view, reader));
    const std::uint64_t limit = AddressSpaceOf("self") + (std::uint64_t { 512 } << 20);
    {
        const AddressSpaceLimit limited(limit);
        QVERIFY(limited.Applied());
        // The next reader starts under the limit, and paints the picture again.
        PaintCounter counter;
        view->Handle()->installEventFilter(&counter);
        QVERIFY(EndReader(reader));
        QTRY_VERIFY_WITH_TIMEOUT(counter.paints > 0 && Children().size() == 1, 20000);
        QVERIFY(rounds::AwaitRepaint(Form1->Handle()));
        const std::uint64_t inUse = AddressSpaceOf(QString::number(Children().front()));
        QVERIFY(inUse > 0 && inUse < limit);
        const std::uint64_t left = limit - inUse;
        const std::uint64_t machineQuarter = static_cast<std::uint64_t>(sysconf(_SC_PHYS_PAGES)) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) / 4;
        if (left * 3 / 4 >= machineQuarter)
            QSKIP("this machine's own share for a picture is less than the limit leaves");

        // Its header alone: a bitmap whose pixels would take three quarters of what is left.
        const auto side = static_cast<long long>(std::sqrt(double(left) * 3 / 4 / 4));
        pictures::WriteBytes(pictures::PicturePath(), QByteArray("P4\n") + QByteArray::number(side) + ' ' + QByteArray::number(side) + '\n');
        scene::Expectation outlineAlone = scene::ForView(0.0f, 0.0f, 1.0f, 0);
        outlineAlone.picture = false;
        const QString difference = scene::Compare(scene::RenderView(view), outlineAlone);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        const QString readout = QString::fromStdString(view->Hint());
        const QString tooLarge = QString::fromStdString(
            Args(Tr("Readout", "%1 pixels, more than the memory this program may use holds"), { std::to_string(side * side) }));
        QVERIFY2(readout.contains(tooLarge), qPrintable(readout));
        QVERIFY(EndReader(Children().value(0)));
    }
    pictures::WriteSolid(pictures::PicturePath(), 7, 5, pictures::FixtureColor());
}

WORLDPAGE_TEST_MAIN(PictureReaderTest)
#include "tst_picture_reader.moc"
