/*
 * Keeps the reader to the folders of its first picture by means of the kernel's Landlock. The
 * first call of MayRead works out those folders, builds a ruleset that allows reading beneath them
 * and applies it to the process. Later calls only compare a picture's folders with the ones
 * granted, since a ruleset in force cannot be widened. Where confining fails, every picture is let
 * through.
 */
#include "ReadableFolders.h"

#include "LinkTarget.h"

#include <linux/landlock.h>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace gdiplus::reader {

namespace {

// The rights of each version of the kernel's interface, by their numbers there, so that a header
// older than the kernel takes nothing away.
constexpr std::uint64_t kRightsOfVersion1 = (std::uint64_t { 1 } << 13) - 1;
constexpr std::uint64_t kRefer = std::uint64_t { 1 } << 13;
constexpr std::uint64_t kTruncate = std::uint64_t { 1 } << 14;
constexpr std::uint64_t kDeviceControl = std::uint64_t { 1 } << 15;
constexpr std::uint64_t kReading = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;

// Names only rights that the running kernel knows, as it refuses a ruleset with unknown bits:
// version 3 gives bits 0 to 14. A right named here is denied wherever no rule allows it.
std::uint64_t HandledRights(long version)
{
    std::uint64_t rights = kRightsOfVersion1;
    if (version >= 2)
        rights |= kRefer;
    if (version >= 3)
        rights |= kTruncate;
    if (version >= 5)
        rights |= kDeviceControl;
    return rights;
}

bool Beneath(const std::string& path, const std::string& folder)
{
    if (folder == "/")
        return true;
    // The slash after the prefix keeps /home/ab from counting as beneath /home/a.
    return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

bool AllowReading(int ruleset, const std::string& folder)
{
    const int opened = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened gets no rule, so it stays unreadable while the others are
    // still granted.
    if (opened < 0)
        return true;
    landlock_path_beneath_attr rule {};
    rule.allowed_access = kReading;
    rule.parent_fd = opened;
    const long added = ::syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0);
    ::close(opened);
    return added == 0;
}

// Confines this process; false where the kernel cannot.
bool Confine(const std::vector<std::string>& folders)
{
    const long version = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (version < 1)
        return false;
    landlock_ruleset_attr attributes {};
    attributes.handled_access_fs = HandledRights(version);
    const int ruleset = static_cast<int>(::syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes, 0));
    if (ruleset < 0)
        return false;
    bool ruled = true;
    for (const std::string& folder : folders)
        ruled = ruled && AllowReading(ruleset, folder);
    // Its own entries: what it holds in memory, as the C library and the memory limit read them.
    ruled = ruled && AllowReading(ruleset, "/proc/" + std::to_string(::getpid()));
    // The kernel takes this from an unprivileged process only after PR_SET_NO_NEW_PRIVS, which
    // WallOffReader sets before the first request.
    const bool confined = ruled && ::syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
    ::close(ruleset);
    return confined;
}

} // namespace

std::vector<std::string> PictureFolders(const char* path)
{
    std::vector<std::string> folders { FolderOf(path) };
    char target[PATH_MAX];
    if (::realpath(path, target)) {
        const std::string folder = FolderOf(target);
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    return folders;
}

bool ReadableFolders::MayRead(const char* path)
{
    const std::vector<std::string> folders = PictureFolders(path);
    if (!m_set) {
        m_set = true;
        m_folders = folders;
        m_confined = Confine(m_folders);
        return true;
    }
    if (!m_confined)
        return true;
    // A picture reached through a link needs both its own folder and its target's granted.
    return std::all_of(folders.begin(), folders.end(), [this](const std::string& folder) {
        return std::any_of(m_folders.begin(), m_folders.end(), [&](const std::string& granted) { return Beneath(folder, granted); });
    });
}

} // namespace gdiplus::reader
