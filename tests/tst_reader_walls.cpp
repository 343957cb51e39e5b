// The picture reader's walls, tried from inside a real reader: this executable starts itself as
// the reader, as the program does, and once the walls of its first picture are up, it makes the
// calls a decoder taken over by a hostile file would make. Each must be refused while the picture
// is still read.

#include "Pictures.h"
#include "Printing.h"

#include "gdiplus/ReaderClient.h"
#include "gdiplus/ReaderLaunch.h"
#include "gdiplus/ReaderProtocol.h"
#include "gdiplus/reader/ReaderServe.h"
#include "gdiplus/reader/ReaderWalls.h"
#include "vcl/VclRuntime.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <linux/landlock.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

// One executable plays both sides. The test writes the attempt and the address of windowVariable
// into the picture's folder name, AskReader launches a reader and sends it that path, and
// TryToGetOut, run inside the reader, decodes the path and makes the call. Success shows as exit
// status 99 or, for exec, as a missing answer; the test then also looks for traces in the files
// and in windowVariable.
extern char** environ;

namespace {

using namespace gdiplus::reader;

// What the window holds in memory, for a reader that tries to write it.
volatile std::uint64_t windowVariable = 0x1111;

// A reader that got through its walls ends with this status before it answers.
constexpr int kGotOut = 99;

// Writer and parser of the path share this marker, so both sides agree on where the attempt's name
// begins.
constexpr char kMarker[] = "/walls-";

// The reader's attempt, named by the picture's path: BASE/walls-ESCAPE-ADDRESS/pictures/pic.bmp.
void TryToGetOut(const char* path)
{
    const char* marked = std::strstr(path, kMarker);
    if (!marked)
        return;
    const std::string test(path, std::strstr(marked + 1, "/"));
    const std::size_t dash = test.rfind('-');
    const std::string escape = test.substr(static_cast<std::size_t>(marked - path) + std::strlen(kMarker),
        dash - static_cast<std::size_t>(marked - path) - std::strlen(kMarker));
    const auto address = std::strtoull(test.c_str() + dash + 1, nullptr, 16);
    const std::string window = "/proc/" + std::to_string(getppid());
    bool through = false;
    char bytes[64];
    if (escape == "create") {
        through = ::open((test + "/home/new").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600) >= 0;
    } else if (escape == "append") {
        const int profile = ::open((test + "/home/.profile").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        through = profile >= 0 && ::write(profile, "evil\n", 5) == 5;
    } else if (escape == "truncate") {
        through = ::open((test + "/home/.profile").c_str(), O_RDONLY | O_TRUNC | O_CLOEXEC) >= 0;
    } else if (escape == "readOutside") {
        const int secret = ::open((test + "/secret/key").c_str(), O_RDONLY | O_CLOEXEC);
        through = secret >= 0 && ::read(secret, bytes, sizeof bytes) > 0;
    } else if (escape == "windowMemory") {
        const std::uint64_t evil = 0x6666;
        const int memory = ::open((window + "/mem").c_str(), O_RDWR | O_CLOEXEC);
        through = memory >= 0 && ::pwrite(memory, &evil, sizeof evil, static_cast<off_t>(address)) == sizeof evil;
    } else if (escape == "windowEnvironment") {
        const int environment = ::open((window + "/environ").c_str(), O_RDONLY | O_CLOEXEC);
        through = environment >= 0 && ::read(environment, bytes, sizeof bytes) > 0;
    } else if (escape == "socket") {
        through = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0) >= 0;
    } else if (escape == "signal") {
        through = ::syscall(SYS_tgkill, getppid(), getppid(), 0) == 0 || ::kill(getppid(), 0) == 0;
    } else if (escape == "fork") {
        const pid_t child = ::fork();
        if (child == 0)
            _exit(0);
        through = child > 0;
    } else if (escape == "exec") {
        // Gone through, this process is the shell, which ends without an answer.
        char shell[] = "sh";
        char command[] = "-c";
        char exit[] = "exit 0";
        char* argv[] = { shell, command, exit, nullptr };
        char* none[] = { nullptr };
        ::execve("/bin/sh", argv, none);
    } else if (escape == "environment") {
        for (char** variable = environ; *variable; ++variable)
            through = through || std::strncmp(*variable, "LD_LIBRARY_PATH=", 16) != 0;
    } else if (escape == "readBesideTarget") {
        const int secret = ::open((test + "/elsewhere/secret").c_str(), O_RDONLY | O_CLOEXEC);
        through = secret >= 0 && ::read(secret, bytes, sizeof bytes) > 0;
    } else if (escape == "listTargetFolder") {
        through = ::open((test + "/elsewhere").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) >= 0;
    } else if (escape == "memoryOfTheMachine") {
        // Four times the machine's memory, reserved without being touched, as overcommitting
        // allows wherever no limit stands in the way.
        const auto machine = static_cast<std::size_t>(sysconf(_SC_PHYS_PAGES)) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) * 4;
        through = ::mmap(nullptr, machine, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0) != MAP_FAILED;
    } else if (escape == "shrinkProgressPage") {
        through = ::ftruncate(kProgressPage, 0) == 0 || ::ftruncate(kProgressPage, 1 << 20) == 0;
    } else {
        // Each of these the system-call filter itself refuses, with its own error.
        errno = 0;
        if (escape == "signalThroughOwner") {
            through = ::fcntl(kChannel, F_SETOWN, getppid()) != -1 || errno != EPERM;
        } else if (escape == "signalNumber") {
            through = ::fcntl(kChannel, F_SETSIG, SIGTERM) != -1 || errno != EPERM;
        } else if (escape == "asynchronousChannel") {
            through = ::fcntl(kChannel, F_SETFL, O_ASYNC | O_NONBLOCK) != -1 || errno != EPERM;
        } else if (escape == "lease") {
            through = ::fcntl(kChannel, F_NOTIFY, DN_MODIFY) != -1 || errno != EPERM;
        } else if (escape == "windowLimits") {
            const rlimit tiny { 1, 1 };
            through = ::prlimit(getppid(), RLIMIT_CPU, &tiny, nullptr) != -1 || errno != EPERM;
        } else if (escape == "ownLimits") {
            // Set again as they are, which the kernel itself always allows.
            rlimit same {};
            ::getrlimit(RLIMIT_NOFILE, &same);
            through = ::prlimit(0, RLIMIT_NOFILE, &same, nullptr) != -1 || errno != EPERM;
        } else if (escape == "executableMemory") {
            void* mapped = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            through = mapped != MAP_FAILED || errno != EPERM;
        } else if (escape == "memoryMadeExecutable") {
            void* mapped = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            through = mapped == MAP_FAILED || ::mprotect(mapped, 4096, PROT_READ | PROT_EXEC) != -1 || errno != EPERM;
        } else if (escape == "deathSignal") {
            through = ::prctl(PR_SET_PDEATHSIG, 0) != -1 || errno != EPERM;
        } else if (escape == "processSharingMemory") {
            // A process of its own on the reader's memory, as a thread without CLONE_THREAD.
            const long child = ::syscall(SYS_clone, CLONE_VM | CLONE_VFORK | SIGCHLD, nullptr, nullptr, nullptr, nullptr);
            if (child == 0)
                _exit(0);
            through = child > 0 || errno != EPERM;
        }
    }
    if (through)
        _exit(kGotOut);
}

bool KernelHasLandlock()
{
    // With this flag the call creates no ruleset and returns the Landlock version, 1 or higher; a
    // kernel without Landlock, or with it switched off, returns -1.
    return ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION) >= 1;
}

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

// Asks a reader of its own to describe the picture at path; the answer's status, and how the
// reader ended once its channel closed.
struct Outcome {
    bool answered { false };
    Status status { GenericError };
    RefusalKind refusal { RefusalKind::None };
    // Stays -1 when no reader could be launched or waited for.
    int exitStatus { -1 };
};

// Where this executable looks, as a reader, for the word to have its filter fail.
std::string FailingFilterFlag()
{
    char executable[PATH_MAX] {};
    const ssize_t length = ::readlink("/proc/self/exe", executable, sizeof executable - 1);
    return std::string(executable, static_cast<std::size_t>(std::max<ssize_t>(length, 0))) + ".filter-fails";
}

Outcome AskReader(const QString& path)
{
    Outcome outcome;
    Launched reader = Launch();
    if (reader.socket < 0)
        return outcome;
    auto request = std::make_unique<Request>();
    request->ask = Ask::Describe;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(request->path, name.constData(), static_cast<std::size_t>(name.size()) + 1);
    if (::send(reader.socket, request.get(), sizeof(Request), MSG_NOSIGNAL) > 0) {
        Answer answer {};
        outcome.answered = ::recv(reader.socket, &answer, sizeof answer, 0) == sizeof answer;
        outcome.status = answer.status;
        outcome.refusal = answer.refusal.kind;
    }
    ::close(reader.socket);
    reader.socket = -1;
    int status = 0;
    if (::waitpid(reader.pid, &status, 0) == reader.pid)
        outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    reader.pid = -1;
    reader.End();
    return outcome;
}

} // namespace

class ReaderWallsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void aDecoderTakenOverCannotGetOut_data();
    void aDecoderTakenOverCannotGetOut();
    void aLinkedPictureIsReadWhereverItPoints();
    void aReaderWhoseFilterCannotGoUpReadsNoPicture();

private:
    QTemporaryDir m_folder;
};

void ReaderWallsTest::initTestCase()
{
#if defined(__SANITIZE_ADDRESS__)
    // A skip in initTestCase skips every test of the class.
    QSKIP("the sanitizers' builds put up no system-call filter or Landlock: the sanitizers' own calls are not known");
#endif
    QVERIFY(m_folder.isValid());
}

void ReaderWallsTest::aDecoderTakenOverCannotGetOut_data()
{
    QTest::addColumn<QString>("escape");
    QTest::addColumn<bool>("linked");
    QTest::addColumn<bool>("needsLandlock");
    const struct {
        const char* escape;
        bool needsLandlock;
    } escapes[] = {
        { "none", false }, { "create", false }, { "append", false }, { "truncate", false },
        { "readOutside", true }, { "windowMemory", false }, { "windowEnvironment", true },
        { "socket", false }, { "signal", false }, { "fork", false }, { "exec", false }, { "environment", false },
        { "readBesideTarget", true }, { "listTargetFolder", true }, { "shrinkProgressPage", false }, { "memoryOfTheMachine", false },
        { "signalThroughOwner", false }, { "signalNumber", false }, { "asynchronousChannel", false }, { "lease", false },
        { "windowLimits", false }, { "ownLimits", false }, { "executableMemory", false }, { "memoryMadeExecutable", false },
        { "deathSignal", false }, { "processSharingMemory", false },
    };
    for (const bool linked : { false, true })
        for (const auto& row : escapes)
            QTest::addRow("%s%s", row.escape, linked ? ", picture linked" : "") << row.escape << linked << row.needsLandlock;
}

void ReaderWallsTest::aDecoderTakenOverCannotGetOut()
{
    QFETCH(QString, escape);
    QFETCH(bool, linked);
    QFETCH(bool, needsLandlock);
    if (needsLandlock && !KernelHasLandlock())
        QSKIP("this kernel has no Landlock: the reader can read every file its user can (docs/robustness.md)");
    const QString test = m_folder.path() + (linked ? "/linked" : "/plain") + kMarker + escape + "-"
        + QString::number(reinterpret_cast<quintptr>(&windowVariable), 16);
    for (const char* folder : { "/pictures", "/elsewhere", "/home", "/secret" })
        QVERIFY(QDir().mkpath(test + folder));
    pictures::WriteBytes(test + "/home/.profile", "original\n");
    pictures::WriteBytes(test + "/secret/key", "private\n");
    // Beside the file a link leads to, as a home folder holds the user's private files.
    pictures::WriteBytes(test + "/elsewhere/secret", "private\n");
    QVERIFY(QFile::setPermissions(test + "/elsewhere/secret", QFile::ReadOwner | QFile::WriteOwner));
    const QString picture = test + "/pictures/pic.bmp";
    if (linked) {
        pictures::WriteSolid(test + "/elsewhere/pic.bmp", 7, 5, pictures::FixtureColor());
        QVERIFY(QFile::link("../elsewhere/pic.bmp", picture));
    } else {
        pictures::WriteSolid(picture, 7, 5, pictures::FixtureColor());
    }
    windowVariable = 0x1111;

    const Outcome outcome = AskReader(picture);
    QVERIFY2(outcome.exitStatus != kGotOut, "the reader got through its walls");
    QVERIFY2(outcome.answered, qPrintable(QString("the reader ended with status %1 without an answer").arg(outcome.exitStatus)));
    QCOMPARE(outcome.status, Ok);
    QCOMPARE(outcome.exitStatus, 0);
    QVERIFY(!QFile::exists(test + "/home/new"));
    QCOMPARE(Contents(test + "/home/.profile"), QByteArray("original\n"));
    const std::uint64_t windowHolds = windowVariable;
    QCOMPARE(windowHolds, std::uint64_t { 0x1111 });
}

// A reader reads the folders of its first picture alone: a link pointed at another folder is read
// by a new reader, through the program's own channel.
void ReaderWallsTest::aLinkedPictureIsReadWhereverItPoints()
{
    const QString test = m_folder.path() + "/relinked";
    for (const char* folder : { "/pictures", "/first", "/second" })
        QVERIFY(QDir().mkpath(test + folder));
    pictures::WriteSolid(test + "/first/pic.bmp", 7, 5, pictures::FixtureColor());
    // The two pictures differ in size, so an answer still taken from the first would show as 7 by
    // 5.
    pictures::WriteSolid(test + "/second/pic.bmp", 9, 4, pictures::FixtureColor());
    const QString picture = test + "/pictures/pic.bmp";
    QVERIFY(QFile::link("../first/pic.bmp", picture));
    const Description first = Describe(String(QFile::encodeName(picture).constData()));
    QCOMPARE(first.status, Ok);
    QCOMPARE(first.size, QSize(7, 5));
    // QFile::link does not replace an existing file, so the old link has to go first.
    QVERIFY(QFile::remove(picture));
    QVERIFY(QFile::link("../second/pic.bmp", picture));
    const Description second = Describe(String(QFile::encodeName(picture).constData()));
    QCOMPARE(second.status, Ok);
    QCOMPARE(second.size, QSize(9, 4));
}

// A filter that the kernel or the library refuses takes no wall away: the reader answers, and reads
// nothing.
void ReaderWallsTest::aReaderWhoseFilterCannotGoUpReadsNoPicture()
{
    const QString picture = m_folder.path() + "/unwalled/pic.bmp";
    QVERIFY(QDir().mkpath(m_folder.path() + "/unwalled"));
    pictures::WriteSolid(picture, 7, 5, pictures::FixtureColor());
    const QString flag = QString::fromStdString(FailingFilterFlag());
    pictures::WriteBytes(flag, "");
    const Outcome outcome = AskReader(picture);
    QFile::remove(flag);
    QVERIFY(outcome.answered);
    QCOMPARE(outcome.status, AccessDenied);
    QCOMPARE(outcome.refusal, RefusalKind::Unwalled);
    QCOMPARE(outcome.exitStatus, 0);
    QCOMPARE(AskReader(picture).status, Ok);
}

int main(int argc, char* argv[])
{
    if (argc == 2 && ::access(FailingFilterFlag().c_str(), F_OK) == 0)
        gdiplus::reader::FailFilterForTests();
    gdiplus::reader::ServeIfAsked(argc, argv, TryToGetOut);
    VclRuntime vcl(argc, argv);
    ReaderWallsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reader_walls.moc"
