#pragma once

#include <functional>
#include <memory>

#include <csignal>

class QSocketNotifier;

// Turns the signals by which a desktop session ends a program (SIGTERM, SIGHUP, SIGINT) into a
// call of onSessionEnd from the message loop. The signal handler itself only writes one byte, and
// arms a second way out: a program whose loop has not answered the signal within a second, stuck
// in whatever holds it, is ended then with status 0, as it is at a second signal before then.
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
    struct sigaction m_previousAlarm {};
    std::function<void()> m_onSessionEnd;
};
