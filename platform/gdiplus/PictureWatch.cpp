/*
 * Has windows paint again when a picture they drew changes on disk. FollowPicture notes the window
 * and path and, for a folder without a live watch, has the picture reader open an inotify
 * descriptor, which a FolderWatch then owns. There, events gather the changed names, a single-shot
 * timer waits for them to settle, and the windows under those names are invalidated. That uses up
 * their entries, so a window gets a later change to the file only if it has followed the picture
 * again.
 */
#include "PictureWatch.h"

#include "Diagnostics.h"
#include "InotifyEvents.h"
#include "ReaderClient.h"
#include "windows/Invalidate.h"

#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

#include <map>
#include <memory>
#include <set>
#include <utility>

namespace gdiplus {

namespace {

// One watched folder: its inotify descriptor, and the windows to paint again for each name in it.
class FolderWatch {
public:
    explicit FolderWatch(int descriptor)
        : m_descriptor(descriptor)
        , m_notifier(descriptor, QSocketNotifier::Read)
    {
        m_settled.setSingleShot(true);
        // To the millisecond, as a coarse timer's few milliseconds either way would blur it.
        m_settled.setTimerType(Qt::PreciseTimer);
        // Writes at 0, 40 and 80 ms restart the 60 ms wait twice, so the paint is asked for once,
        // at about 140 ms.
        m_settled.setInterval(kSettleMilliseconds);
        QObject::connect(&m_notifier, &QSocketNotifier::activated, &m_notifier, [this] { TakeEvents(); });
        QObject::connect(&m_settled, &QTimer::timeout, &m_settled, [this] { PaintChanged(); });
    }
    ~FolderWatch() { ::close(m_descriptor); }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    void Follow(const String& name, HWND window) { m_followers[name].insert(window); }
    // The folder itself went away or was moved: its watch tells nothing more.
    bool Ended() const { return m_ended; }
    // When the wait for the changed file to settle ends, as the timer has it; none while none waits.
    std::optional<std::chrono::steady_clock::time_point> SettlesAt() const
    {
        // A stopped timer gives -1 as its remaining time, which would otherwise come out as a
        // moment just past.
        if (!m_settled.isActive())
            return std::nullopt;
        return std::chrono::steady_clock::now() + std::chrono::milliseconds(m_settled.remainingTime());
    }

private:
    void TakeEvents()
    {
        TakeInotifyEvents(m_descriptor, [this](const inotify_event& event, const std::string& name) {
            // An overflow of the queue loses events, so any followed name may have changed, but
            // the descriptor goes on working. Only the other three flags end the watch, and
            // m_ended stays set from then on.
            if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_Q_OVERFLOW)) {
                m_ended = m_ended || !(event.mask & IN_Q_OVERFLOW);
                for (const auto& [followed, windows] : m_followers)
                    m_changed.insert(followed);
            } else if (!name.empty() && m_followers.contains(name)) {
                m_changed.insert(name);
            }
        });
        // Every change starts the wait afresh: a writer still at work postpones the paint.
        if (!m_changed.empty())
            m_settled.start();
    }

    void PaintChanged()
    {
        // Both sets are emptied before their windows are invalidated, so a name or follower added
        // meanwhile lands in a fresh set instead of the one being walked.
        for (const String& name : std::exchange(m_changed, {})) {
            const auto followers = m_followers.find(name);
            if (followers == m_followers.end())
                continue;
            for (HWND window : std::exchange(followers->second, {}))
                if (IsWindow(window))
                    InvalidateRect(window);
        }
    }

    int m_descriptor;
    QSocketNotifier m_notifier;
    QTimer m_settled;
    std::map<String, std::set<HWND>> m_followers;
    std::set<String> m_changed;
    bool m_ended { false };
};

// Allocated once and not destroyed at exit, so no notifier or timer is torn down among the static
// destructors. Erasing an entry does destroy its watch and close its descriptor.
std::map<String, std::unique_ptr<FolderWatch>>& Folders()
{
    static auto* const folders = new std::map<String, std::unique_ptr<FolderWatch>>;
    return *folders;
}

std::set<HWND>& PictureWindows()
{
    static auto* const windows = new std::set<HWND>;
    return *windows;
}

// The files each window follows, and so the folders watched: no folder is watched that no file
// followed lies in.
std::map<HWND, std::set<String>>& Followed()
{
    static auto* const followed = new std::map<HWND, std::set<String>>;
    return *followed;
}

// "/pics/a.png" gives "/pics", and "/a.png" gives "/" rather than an empty string. The path must
// hold a slash, which FollowPicture checks before it records one.
String FolderOfPath(const String& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == 0 ? String("/") : path.substr(0, slash);
}

// Entries of closed windows go first, so that they do not keep a folder needed. Dropping a folder
// also drops a wait still running in it.
void DropUnfollowedFolders()
{
    std::erase_if(Followed(), [](const auto& entry) { return !IsWindow(entry.first) || entry.second.empty(); });
    std::set<String> needed;
    for (const auto& [window, paths] : Followed())
        for (const String& path : paths)
            needed.insert(FolderOfPath(path));
    std::erase_if(Folders(), [&](const auto& entry) { return !needed.contains(entry.first); });
}

} // namespace

std::optional<std::chrono::steady_clock::time_point> PictureSettlesAt()
{
    std::optional<std::chrono::steady_clock::time_point> latest;
    for (const auto& [folder, watch] : Folders())
        if (const auto settles = watch->SettlesAt(); settles && (!latest || *settles > *latest))
            latest = settles;
    return latest;
}

void RepaintPictureWindows()
{
    std::erase_if(PictureWindows(), [](HWND window) { return !IsWindow(window); });
    for (HWND window : PictureWindows())
        InvalidateRect(window);
}

void FollowPicture(const String& path, HWND window)
{
    const std::size_t slash = path.rfind('/');
    if (!window)
        return;
    // Recorded before the path is looked at, so RepaintPictureWindows reaches the window even when
    // its folder cannot be watched.
    PictureWindows().insert(window);
    if (slash == String::npos)
        return;
    Followed()[window].insert(path);
    const String folder = FolderOfPath(path);
    const String name = path.substr(slash + 1);
    auto& folders = Folders();
    auto watched = folders.find(folder);
    // An ended watch stays silent even if a folder appears at the same path again, so it makes way
    // for a new one.
    if (watched != folders.end() && watched->second->Ended())
        folders.erase(watched), watched = folders.end();
    if (watched == folders.end()) {
        // On failure the path stays in Followed without a FolderWatch, so the next call for this
        // folder asks again.
        const int descriptor = reader::WatchFolder(folder);
        if (descriptor < 0)
            return;
        watched = folders.emplace(folder, std::make_unique<FolderWatch>(descriptor)).first;
    }
    watched->second->Follow(name, window);
}

void FollowOnly(const std::vector<String>& paths, HWND window)
{
    if (!window)
        return;
    Followed()[window] = {};
    for (const String& path : paths)
        FollowPicture(path, window);
    // Done last, so a folder in both the old and the new list keeps its watch and descriptor. With
    // no paths, the window's empty entry is removed here too.
    DropUnfollowedFolders();
}

std::size_t WatchedFolderCount() { return Folders().size(); }
void ForgetWatchedFolders() { Folders().clear(); }

} // namespace gdiplus
