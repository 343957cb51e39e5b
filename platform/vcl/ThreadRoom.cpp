#include "ThreadRoom.h"

#include <QThread>
#include <QThreadPool>

#include <pthread.h>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

// The threads are all started before any ends: the limit counts those running at once.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open { false };
};

void* WaitAtGate(void* argument)
{
    auto& gate = *static_cast<Gate*>(argument);
    std::unique_lock lock(gate.mutex);
    gate.opened.wait(lock, [&] { return gate.open; });
    return nullptr;
}

} // namespace

bool ThreadsCanStart()
{
    // The painting threads, one a processor, and Qt's own: the session bus, the display's events,
    // the accessibility bridge, with a few to spare; and the picture reader.
    const int wanted = QThread::idealThreadCount() + 6;
    Gate gate;
    std::vector<pthread_t> started;
    for (int i = 0; i < wanted; ++i) {
        pthread_t thread {};
        if (pthread_create(&thread, nullptr, WaitAtGate, &gate) != 0)
            break;
        started.push_back(thread);
    }
    {
        const std::lock_guard lock(gate.mutex);
        gate.open = true;
    }
    gate.opened.notify_all();
    for (pthread_t thread : started)
        pthread_join(thread, nullptr);
    return static_cast<int>(started.size()) == wanted;
}

void KeepPaintingThreads()
{
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
}
