#include "ReadableFolders.h"

#include "LinkTarget.h"

#include <linux/landlock.h>

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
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

bool Allow(int ruleset, const std::string& path, std::uint64_t rights, int kind)
{
    const int opened = ::open(path.c_str(), O_PATH | kind | O_CLOEXEC);
    if (opened < 0)
        return true;
    landlock_path_beneath_attr rule {};
    rule.allowed_access = rights;
    rule.parent_fd = opened;
    const long added = ::syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0);
    ::close(opened);
    return added == 0;
}

// The kernel's ruleset attributes as of its sixth version, which a header older than the kernel
// may not have: what is handled on files and on the network, and the scopes the process keeps to.
struct RulesetAttributes {
    std::uint64_t handledFiles;
    std::uint64_t handledNetwork;
    std::uint64_t scoped;
};
// Abstract sockets and signals outside the reader's own domain.
constexpr std::uint64_t kScopes = 1 | 2;

// Confines this process to reading what is granted; false where the kernel cannot.
bool Confine(const std::string& folder, const std::string& file)
{
    const long version = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (version < 1)
        return false;
    RulesetAttributes attributes {};
    attributes.handledFiles = HandledRights(version);
    attributes.scoped = version >= 6 ? kScopes : 0;
    const std::size_t size = version >= 6 ? sizeof attributes : version >= 4 ? 2 * sizeof(std::uint64_t) : sizeof(std::uint64_t);
    const int ruleset = static_cast<int>(::syscall(SYS_landlock_create_ruleset, &attributes, size, 0));
    if (ruleset < 0)
        return false;
    bool ruled = Allow(ruleset, folder, kReading, O_DIRECTORY);
    if (!file.empty())
        ruled = ruled && Allow(ruleset, file, LANDLOCK_ACCESS_FS_READ_FILE, 0);
    // Its own entries: what it holds in memory, as the C library and the memory limit read them.
    ruled = ruled && Allow(ruleset, "/proc/" + std::to_string(::getpid()), kReading, O_DIRECTORY);
    const bool confined = ruled && ::syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
    ::close(ruleset);
    return confined;
}

// Where the picture at path is, through every link: empty when nothing is there.
std::string Resolved(const char* path)
{
    char target[PATH_MAX];
    return ::realpath(path, target) ? std::string(target) : std::string();
}

bool SameFile(const std::string& path, const struct stat& identity)
{
    struct stat now {};
    return ::stat(path.c_str(), &now) == 0 && now.st_dev == identity.st_dev && now.st_ino == identity.st_ino;
}

} // namespace

bool ReadableFolders::MayRead(const char* path)
{
    const std::string folder = FolderOf(path);
    const std::string resolved = Resolved(path);
    if (!m_set) {
        m_set = true;
        m_folder = folder;
        // A picture elsewhere, through a link: that file alone, as it is now.
        if (!resolved.empty() && !Beneath(resolved, folder) && ::stat(resolved.c_str(), &m_fileIdentity) == 0)
            m_file = resolved;
        m_confined = Confine(m_folder, m_file);
        return true;
    }
    if (!m_confined)
        return true;
    if (!Beneath(folder, m_folder))
        return false;
    // Nothing there yet reads as missing, wherever it is to be.
    return resolved.empty() || Beneath(resolved, m_folder) || (resolved == m_file && SameFile(m_file, m_fileIdentity));
}

} // namespace gdiplus::reader
