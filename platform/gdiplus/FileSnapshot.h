#pragma once

#include "gdiplus/Status.h"
#include "rtl/Types.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>

namespace gdiplus {

// A regular file opened for reading, which can tell afterwards whether anything wrote to it since
// it was opened. Reads go through pread, never through mapped pages, so another process truncating,
// rewriting or deleting the file can only make a read come up short, never fault. Whoever reads
// checks Unchanged() after the last read: when it holds, every byte read belongs to one version of
// the file.
class FileSnapshot {
public:
    FileSnapshot() = default;
    ~FileSnapshot();
    FileSnapshot(const FileSnapshot&) = delete;
    FileSnapshot& operator=(const FileSnapshot&) = delete;

    // Refuses at once anything but a regular file (a folder, a pipe, a device), so nothing blocks.
    // A file written to within the current tick of the file system's clock is waited out for a few
    // ticks: until its clock has moved on, a further write could leave its times as they are.
    Status Open(const String& path);

    std::uint64_t Size() const { return static_cast<std::uint64_t>(m_identity.st_size); }

    // Reads exactly length bytes at offset; false when the file no longer holds them.
    bool ReadAt(std::uint64_t offset, void* into, std::size_t length) const;

    // True while the file is the one opened, with the size and times it had then.
    bool Unchanged() const;

private:
    int m_descriptor { -1 };
    struct stat m_identity {};
};

} // namespace gdiplus
