#pragma once

#include <sys/stat.h>

#include <string>

namespace gdiplus::reader {

// What the reader may read once it knows its picture: where the kernel has Landlock, the folder
// that names it, the file a link there leads to (that file alone, not its folder) and the reader's
// own entries in /proc, read-only, and nothing else; no file anywhere may be written, made or
// removed, no signal sent and no abstract socket reached outside the reader. Set once: the kernel
// widens no wall.
class ReadableFolders {
public:
    // Whether the picture at path may be read: the first picture confines the reader to its
    // folder and its link's file; a later picture elsewhere, or another file put in the place of
    // the one linked to, needs a new reader.
    bool MayRead(const char* path);

private:
    bool m_set { false };
    bool m_confined { false };
    std::string m_folder;
    std::string m_file;
    struct stat m_fileIdentity {};
};

} // namespace gdiplus::reader
