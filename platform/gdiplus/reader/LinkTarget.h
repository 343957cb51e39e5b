#pragma once

#include <string>
#include <vector>

namespace gdiplus::reader {

// The folder of a path: everything before its last slash ("/" for a file at the root, "." for a
// bare name).
std::string FolderOf(const std::string& path);

// Where a picture that is a symbolic link leads, through every link of the chain: the canonical
// path of the file there, or where the last link points when nothing is there (yet). Empty for a
// path that is no link.
std::string LinkTarget(const std::string& path);

// Every link of the chain that a picture which is a symbolic link leads through, after the picture
// itself, each from its own folder as the kernel resolves it: a change to any of them changes what
// the picture is. Empty for a path that is no link.
std::vector<std::string> LinksAfter(const std::string& path);

} // namespace gdiplus::reader
