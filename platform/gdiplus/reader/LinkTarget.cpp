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

namespace {

// Where the link at path points, relative to the real folder that holds it; empty when it is none.
std::string NextLink(const std::string& path)
{
    char next[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), next, sizeof next - 1);
    if (length <= 0)
        return {};
    next[length] = '\0';
    if (next[0] == '/')
        return next;
    char folder[PATH_MAX];
    const std::string from = FolderOf(path);
    return (::realpath(from.c_str(), folder) ? std::string(folder) : from) + "/" + next;
}

} // namespace

std::vector<std::string> LinksAfter(const std::string& path)
{
    std::vector<std::string> links;
    std::string current = path;
    for (int hop = 0; hop < kMostLinks && IsLink(current); ++hop) {
        current = NextLink(current);
        if (current.empty())
            break;
        links.push_back(current);
    }
    return links;
}

std::string LinkTarget(const std::string& path)
{
    if (!IsLink(path))
        return {};
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved))
        return resolved;
    // A dangling link: followed by hand, as far as it goes.
    const std::vector<std::string> links = LinksAfter(path);
    return links.empty() ? path : links.back();
}

} // namespace gdiplus::reader
