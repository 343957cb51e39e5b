#include "ReaderLaunch.h"

#include "rtl/ProgramPath.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace gdiplus::reader {

namespace {

// The program's executable, held from the first start on: a reader started later is the same
// program even when a newer version has been installed over its file meanwhile.
int Executable()
{
    static const int executable = ::open("/proc/self/exe", O_PATH | O_CLOEXEC);
    return executable;
}

// What the child needs to become the reader.
struct Becoming {
    int socket;
    int progress;
    int executable;
    const char* path;
    char* const* argv;
    char* const* environment;
};

// In the child, which shares the program's memory until it execs (so that starting the reader
// copies nothing of the program's, and the program's next writes take no faults): plain system
// calls only, on a stack of its own, with every signal blocked. The reader unblocks them.
int BecomeReader(void* argument)
{
    const Becoming& becoming = *static_cast<const Becoming*>(argument);
    // Each moved out of the way first, so that none is overwritten by another put in its place.
    const int channel = fcntl(becoming.socket, F_DUPFD_CLOEXEC, 10);
    const int page = fcntl(becoming.progress, F_DUPFD_CLOEXEC, 10);
    const int program = becoming.executable >= 0 ? fcntl(becoming.executable, F_DUPFD_CLOEXEC, 10) : -1;
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (channel < 0 || page < 0 || null < 0)
        _exit(127);
    // Nothing of the program's stays open in the reader: not its display connection, not its
    // output, which whoever started the program may be waiting on.
    for (int stream = 0; stream < 3; ++stream)
        dup2(null, stream);
    dup2(channel, kChannel);
    dup2(page, kProgressPage);
    constexpr int kProgram = kProgressPage + 1;
    if (program >= 0)
        dup3(program, kProgram, O_CLOEXEC);
    syscall(SYS_close_range, static_cast<unsigned>(kProgram + 1), ~0u, 0u);
    if (program >= 0)
        syscall(SYS_execveat, kProgram, "", becoming.argv, becoming.environment, AT_EMPTY_PATH);
    if (becoming.path[0] == '/')
        execve(becoming.path, becoming.argv, becoming.environment);
    _exit(127);
}

// Starts the child as the reader; its process number, or -1.
pid_t Spawn(const Becoming& becoming)
{
    constexpr std::size_t kStack = 64 * 1024;
    void* const stack = ::mmap(nullptr, kStack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED)
        return -1;
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    // Returns once the child has exec'd or ended.
    const pid_t child = clone(BecomeReader, static_cast<char*>(stack) + kStack, CLONE_VM | CLONE_VFORK | SIGCHLD,
        const_cast<Becoming*>(&becoming));
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ::munmap(stack, kStack);
    return child;
}

// The reader's whole environment: nothing of the program's, which may hold the user's secrets,
// but what the same libraries need to load (and the sanitizers' settings, in their builds).
class ReaderEnvironment {
public:
    ReaderEnvironment()
    {
        constexpr const char* kKept[] = {
            "LD_LIBRARY_PATH",
#if defined(__SANITIZE_ADDRESS__)
            "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS",
#endif
        };
        for (const char* name : kKept)
            if (const char* value = std::getenv(name))
                m_texts.push_back(std::string(name) + "=" + value);
        for (std::string& text : m_texts)
            m_pointers.push_back(text.data());
        m_pointers.push_back(nullptr);
    }
    char* const* Get() const { return m_pointers.data(); }

private:
    std::vector<std::string> m_texts;
    std::vector<char*> m_pointers;
};

} // namespace

Launched Launch()
{
    Launched launched;
    const int executable = Executable();
    const std::string path = ParamStr0();
    if (executable < 0 && path.empty())
        return launched;
    // Sealed at its size: a reader can write its count, never take the page from under the window.
    const int progress = memfd_create("progress", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    void* page = progress >= 0 && ::ftruncate(progress, sizeof(ProgressPage)) == 0
            && fcntl(progress, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) == 0
        ? ::mmap(nullptr, sizeof(ProgressPage), PROT_READ | PROT_WRITE, MAP_SHARED, progress, 0)
        : MAP_FAILED;
    int sockets[2] = { -1, -1 };
    if (page == MAP_FAILED || ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0) {
        if (page != MAP_FAILED)
            ::munmap(page, sizeof(ProgressPage));
        if (progress >= 0)
            ::close(progress);
        return launched;
    }
    const std::string name = ExtractFileName(path.empty() ? String("worldpage") : path);
    char* argv[] = { const_cast<char*>(name.c_str()), const_cast<char*>(kArgument), nullptr };
    const ReaderEnvironment environment;
    const pid_t child = Spawn({ sockets[1], progress, executable, path.c_str(), argv, environment.Get() });
    ::close(sockets[1]);
    ::close(progress);
    if (child < 0) {
        ::close(sockets[0]);
        ::munmap(page, sizeof(ProgressPage));
        return launched;
    }
    launched.socket = sockets[0];
    launched.pid = child;
    launched.progress = static_cast<ProgressPage*>(page);
    char schedule[64];
    std::snprintf(schedule, sizeof schedule, "/proc/%d/schedstat", static_cast<int>(child));
    launched.schedule = ::open(schedule, O_RDONLY | O_CLOEXEC);
    std::snprintf(schedule, sizeof schedule, "/proc/%d/stat", static_cast<int>(child));
    launched.status = ::open(schedule, O_RDONLY | O_CLOEXEC);
    return launched;
}

void Launched::End()
{
    if (socket >= 0)
        ::close(socket);
    if (schedule >= 0)
        ::close(schedule);
    if (status >= 0)
        ::close(status);
    if (progress)
        ::munmap(progress, sizeof(ProgressPage));
    socket = schedule = status = -1;
    progress = nullptr;
    if (pid <= 0)
        return;
    const pid_t ended = std::exchange(pid, -1);
    ::kill(ended, SIGKILL);
    if (::waitpid(ended, nullptr, WNOHANG) != 0)
        return;
    const int watch = static_cast<int>(::syscall(SYS_pidfd_open, ended, 0));
    if (watch < 0 || !QCoreApplication::instance()) {
        if (watch >= 0)
            ::close(watch);
        return;
    }
    // Owned by the application until the kernel tells: a reader still ending as the program ends
    // goes with it.
    auto* notifier = new QSocketNotifier(watch, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, ended, watch] {
        notifier->setEnabled(false);
        ::waitpid(ended, nullptr, WNOHANG);
        ::close(watch);
        notifier->deleteLater();
    });
}

} // namespace gdiplus::reader
