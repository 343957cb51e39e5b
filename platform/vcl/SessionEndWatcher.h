#pragma once

#include <functional>
#include <memory>

#include <csignal>

class QSocketNotifier;

// Turns the signals by which a desktop session ends a program (SIGTERM, SIGHUP, SIGINT) into a
// call of onSessionEnd from the message loop. The signal handler itself only writes one byte.
class SessionEndWatcher {
public:
    explicit SessionEndWatcher(std::function<void()> onSessionEnd);
    ~SessionEndWatcher();
    SessionEndWatcher(const SessionEndWatcher&) = delete;
    SessionEndWatcher& operator=(const SessionEndWatcher&) = delete;

private:
    static constexpr int kSignals[] = { SIGTERM, SIGHUP, SIGINT };

    int m_sockets[2] { -1, -1 };
    std::unique_ptr<QSocketNotifier> m_notifier;
    struct sigaction m_previous[3] {};
    std::function<void()> m_onSessionEnd;
};
