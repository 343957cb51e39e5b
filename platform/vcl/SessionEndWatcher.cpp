/*
 * Carries a signal out of its handler into the event loop through a socket pair: the handler
 * writes to one end, and a notifier on the other runs the callback. The handler can reach only
 * file-level state, so one watcher at a time can be served.
 */
#include "SessionEndWatcher.h"

#include "Dispatch.h"

#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t signalSocket = -1;

volatile std::sig_atomic_t signalled = 0;

// Uses _exit because exit handlers and destructors must not run inside a signal handler.
[[noreturn]] void EndNow(int)
{
    ::_exit(0);
}

void WriteSignalByte(int)
{
    if (signalled)
        EndNow(0);
    signalled = 1;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalSocket, &byte, 1);
    ::alarm(1);
}

} // namespace

SessionEndWatcher::SessionEndWatcher(std::function<void()> onSessionEnd)
    : m_onSessionEnd(std::move(onSessionEnd))
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_sockets) != 0)
        return;
    // Set before the handlers are installed, so they find an open socket.
    signalSocket = m_sockets[0];
    m_notifier = std::make_unique<QSocketNotifier>(m_sockets[1], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] {
        char byte = 0;
        [[maybe_unused]] const auto read = ::read(m_sockets[1], &byte, 1);
        // The loop answered: the second way out is not needed.
        ::alarm(0);
        // Cleared before the callback, so a signal that arrives during it starts a new one-second
        // wait.
        signalled = 0;
        if (m_onSessionEnd)
            DispatchSafely(m_onSessionEnd);
    });

    struct sigaction action {};
    action.sa_handler = WriteSignalByte;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i)
        sigaction(kSignals[i], &action, &m_previous[i]);
    struct sigaction backstop {};
    backstop.sa_handler = EndNow;
    sigemptyset(&backstop.sa_mask);
    sigaction(SIGALRM, &backstop, &m_previousAlarm);
}

SessionEndWatcher::~SessionEndWatcher()
{
    if (m_sockets[0] < 0)
        return;
    // Handlers go back before the sockets close, so no late signal writes to a closed descriptor.
    for (int i = 0; i < 3; ++i)
        sigaction(kSignals[i], &m_previous[i], nullptr);
    ::alarm(0);
    sigaction(SIGALRM, &m_previousAlarm, nullptr);
    signalled = 0;
    signalSocket = -1;
    m_notifier.reset();
    ::close(m_sockets[0]);
    ::close(m_sockets[1]);
}
