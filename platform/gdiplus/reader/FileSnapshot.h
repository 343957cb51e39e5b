#pragma once

#include "gdiplus/Status.h"
#include "rtl/Types.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace gdiplus {

// Takes the bytes read of rows[index].
using RowLanding = std::function<void(std::size_t index, const unsigned char* bytes)>;

// A regular file opened for reading by the picture reader, which can tell afterwards whether
// anything wrote to it since it was opened. Reads go through pread, never through mapped pages, so
// another process truncating, rewriting or deleting the file can only make a read come up short,
// never fault. Whoever reads checks Unchanged() after the last read: when it holds, every byte read
// belongs to one version of the file.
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
    // The version opened: the file's identity, size and times.
    const struct stat& Version() const { return m_identity; }

    // Reads exactly length bytes at offset; false when the file no longer holds them.
    bool ReadAt(std::uint64_t offset, void* into, std::size_t length);
    // Reads the file's first length bytes, of the version opened.
    bool ReadStart(void* into, std::size_t length) { return ReadAt(0, into, length) && Unchanged(); }
    // Of each row starting at an offset in rows, reads the length bytes from skip on, each row in
    // turn; false when the file no longer holds them, or was written to since it was opened:
    // Unchanged() is part of it.
    bool ReadRows(const std::vector<std::uint64_t>& rows, std::uint64_t skip, std::size_t length, const RowLanding& land);

    // True while the file is the one opened, with the size and times it had then, and nothing
    // wrote to it since.
    bool Unchanged();

    // What a failed read means: the file no longer holds what it held when opened.
    static Status ReadFailure() { return ObjectBusy; }

private:
    bool IsOpenedVersion(const struct stat& now) const;

    int m_descriptor { -1 };
    int m_watch { -1 };
    std::uint64_t m_writesAtOpen { 0 };
    struct stat m_identity {};
};

// Whether one version of a file and another are the same: the same file, size and content times.
bool SameVersion(const struct stat& opened, const struct stat& now);

} // namespace gdiplus
