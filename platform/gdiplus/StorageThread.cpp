#include "gdiplus/StorageThread.h"

#include "windows/Invalidate.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace gdiplus::storage {

namespace {

struct Job {
    std::function<void()> work;
    bool done { false };
    bool givenUp { false };
};

// Lives as long as the process: its thread may still be waiting for storage when the program ends,
// and is then ended with the process.
class Worker {
public:
    static Worker& Instance()
    {
        static Worker* const worker = new Worker;
        return *worker;
    }

    bool Run(std::function<void()> work, StorageBudget& budget)
    {
        std::unique_lock lock(m_mutex);
        if (m_givenUp > 0 || budget.Exhausted())
            return false;
        auto job = std::make_shared<Job>();
        job->work = std::move(work);
        m_queue.push_back(job);
        m_wake.notify_one();
        const auto start = std::chrono::steady_clock::now();
        const bool done = m_finished.wait_for(lock, budget.Remaining(), [&] { return job->done; });
        budget.Spend(std::chrono::steady_clock::now() - start);
        if (!done) {
            job->givenUp = true;
            ++m_givenUp;
        }
        return done;
    }

    void Post(std::function<void()> work)
    {
        std::lock_guard lock(m_mutex);
        auto job = std::make_shared<Job>();
        job->work = std::move(work);
        m_queue.push_back(std::move(job));
        m_wake.notify_one();
    }

    bool Stalled()
    {
        std::lock_guard lock(m_mutex);
        return m_givenUp > 0;
    }

private:
    Worker()
    {
        std::thread([this] { Serve(); }).detach();
    }

    void Serve()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return !m_queue.empty(); });
            const std::shared_ptr<Job> job = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            job->work();
            // What the job held goes here, on this thread: closing a file can wait for its storage too.
            job->work = nullptr;
            lock.lock();
            job->done = true;
            m_finished.notify_all();
            if (job->givenUp && --m_givenUp == 0)
                AnnounceStorageAnswered();
        }
    }

    // Every window paints again, and whatever drew without its picture reads it afresh.
    static void AnnounceStorageAnswered()
    {
        if (QCoreApplication* application = QCoreApplication::instance())
            QMetaObject::invokeMethod(application, [] { InvalidateRect(nullptr); }, Qt::QueuedConnection);
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    std::deque<std::shared_ptr<Job>> m_queue;
    int m_givenUp { 0 };
};

} // namespace

bool Run(std::function<void()> job, StorageBudget& budget)
{
    return Worker::Instance().Run(std::move(job), budget);
}

void Post(std::function<void()> job)
{
    Worker::Instance().Post(std::move(job));
}

bool Stalled()
{
    return Worker::Instance().Stalled();
}

} // namespace gdiplus::storage
