#include "LinkTarget.h"

#include <climits>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace gdiplus::reader {

namespace {

// As many links as the kernel follows in one path.
constexpr int kMostLinks = 40;

bool IsLink(const std::string& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

} // namespace

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string LinkTarget(const std::string& path)
{
    if (!IsLink(path))
        return {};
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved))
        return resolved;
    // A dangling link: followed by hand, as far as it goes.
    std::string current = path;
    for (int hop = 0; hop < kMostLinks && IsLink(current); ++hop) {
        char next[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), next, sizeof next - 1);
        if (length <= 0)
            break;
        next[length] = '\0';
        current = next[0] == '/' ? std::string(next) : FolderOf(current) + "/" + next;
    }
    return current;
}

} // namespace gdiplus::reader
