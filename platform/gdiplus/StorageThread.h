#pragma once

#include <chrono>
#include <functional>

namespace gdiplus {

// How long one picture may wait for its storage in all, over every call it makes of it. Longer
// than any healthy read takes (a cold 4000 x 3000 BMP at scale 3 takes a few milliseconds), and
// short enough that a window whose storage stops answering still answers its user at once.
inline constexpr std::chrono::milliseconds kStorageWaitBudget { 100 };

// The time a picture has left to wait for its storage.
class StorageBudget {
public:
    std::chrono::nanoseconds Remaining() const { return m_remaining; }
    void Spend(std::chrono::nanoseconds spent) { m_remaining -= spent; }
    bool Exhausted() const { return m_remaining <= std::chrono::nanoseconds::zero(); }

private:
    std::chrono::nanoseconds m_remaining { kStorageWaitBudget };
};

// The one thread that makes every file-system call of reading pictures. Storage that stops
// answering (a hung network mount, a stalled disk) stalls this thread and never the window: a call
// that does not come back in time is given up on, runs to its end later, and then every window is
// repainted, so that whatever gave up reads again.
namespace storage {

// Runs job on the storage thread and waits for it within budget, which it spends. False when the
// job did not finish in time (it still runs, later), or at once while the thread is still busy with
// a job that was given up on. A job given up on must own everything it touches.
bool Run(std::function<void()> job, StorageBudget& budget);

// Runs job on the storage thread without waiting for it: for releasing files.
void Post(std::function<void()> job);

// Whether a job given up on has yet to come back: the storage is not answering.
bool Stalled();

} // namespace storage

} // namespace gdiplus
