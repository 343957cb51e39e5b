#include "ReaderLaunch.h"

#include "rtl/ProgramPath.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>

extern char** environ;

namespace gdiplus::reader {

namespace {

// The program's executable, held from the first start on: a reader started later is the same
// program even when a newer version has been installed over its file meanwhile.
int Executable()
{
    static const int executable = ::open("/proc/self/exe", O_PATH | O_CLOEXEC);
    return executable;
}

// In the child, between fork and exec: plain system calls only.
[[noreturn]] void BecomeReader(int socket, int progress, pid_t parent, int executable, const char* path, char* const* argv)
{
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Ends with the program, as soon as whatever call it waits in comes back.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(0);
    // Nothing of the program's stays open in the reader: not its display connection, not its
    // output, which whoever started the program may be waiting on.
    // Each moved out of the way first, so that none is overwritten by another put in its place.
    const int channel = fcntl(socket, F_DUPFD_CLOEXEC, 10);
    const int page = fcntl(progress, F_DUPFD_CLOEXEC, 10);
    const int program = executable >= 0 ? fcntl(executable, F_DUPFD_CLOEXEC, 10) : -1;
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (channel < 0 || page < 0 || null < 0)
        _exit(127);
    for (int stream = 0; stream < 3; ++stream)
        dup2(null, stream);
    dup2(channel, kChannel);
    dup2(page, kProgressPage);
    constexpr int kProgram = kProgressPage + 1;
    if (program >= 0)
        dup3(program, kProgram, O_CLOEXEC);
    syscall(SYS_close_range, static_cast<unsigned>(kProgram + 1), ~0u, 0u);
    if (program >= 0)
        syscall(SYS_execveat, kProgram, "", argv, environ, AT_EMPTY_PATH);
    if (path[0] == '/')
        execve(path, argv, environ);
    _exit(127);
}

} // namespace

Launched Launch()
{
    Launched launched;
    const int executable = Executable();
    const std::string path = ParamStr0();
    if (executable < 0 && path.empty())
        return launched;
    const int progress = memfd_create("progress", MFD_CLOEXEC);
    void* page = progress >= 0 && ::ftruncate(progress, sizeof(ProgressPage)) == 0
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
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0)
        BecomeReader(sockets[1], progress, parent, executable, path.c_str(), argv);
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
    return launched;
}

void Launched::End()
{
    if (socket >= 0)
        ::close(socket);
    if (schedule >= 0)
        ::close(schedule);
    if (progress)
        ::munmap(progress, sizeof(ProgressPage));
    socket = schedule = -1;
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
    auto* notifier = new QSocketNotifier(watch, QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, ended, watch] {
        notifier->setEnabled(false);
        ::waitpid(ended, nullptr, WNOHANG);
        ::close(watch);
        notifier->deleteLater();
    });
}

} // namespace gdiplus::reader
