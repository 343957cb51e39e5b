#pragma once

#include <string>
#include <vector>

namespace gdiplus::reader {

// The folders a picture is read from: its own, and where it is a symbolic link, its target's.
std::vector<std::string> PictureFolders(const char* path);

// What the reader may read once it knows its picture: where the kernel has Landlock, the folders
// given and the reader's own entries in /proc, read-only, and nothing else; no file anywhere may be
// written, made or removed. Set once: the kernel widens no wall.
class ReadableFolders {
public:
    // Whether the picture at path may be read: the first picture confines the reader to its
    // folders; a later picture elsewhere needs a new reader.
    bool MayRead(const char* path);
    // Whether the kernel confines the reader.
    bool Confined() const { return m_confined; }

private:
    bool m_set { false };
    bool m_confined { false };
    std::vector<std::string> m_folders;
};

} // namespace gdiplus::reader
