#pragma once

#include "gdiplus/Status.h"
#include "StorageHelper.h"
#include "rtl/Types.h"

#include <sys/stat.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gdiplus {

// A regular file opened for reading, which can tell afterwards whether anything wrote to it since
// it was opened. Reads go through pread, never through mapped pages, so another process truncating,
// rewriting or deleting the file can only make a read come up short, never fault. Whoever reads
// checks Unchanged() after the last read: when it holds, every byte read belongs to one version of
// the file.
//
// The storage helper makes every call on the file, within one budget for the whole snapshot: a
// storage that does not answer in time makes the calls fail, and ReadFailure() tells so.
class FileSnapshot {
public:
    FileSnapshot() = default;
    ~FileSnapshot();
    FileSnapshot(const FileSnapshot&) = delete;
    FileSnapshot& operator=(const FileSnapshot&) = delete;

    // Refuses at once anything but a regular file (a folder, a pipe, a device), so nothing blocks.
    // A file written to within the current tick of the file system's clock is waited out for a few
    // ticks: until its clock has moved on, a further write could leave its times as they are.
    // Aborted when the storage did not answer in time.
    Status Open(const String& path);

    std::uint64_t Size() const { return static_cast<std::uint64_t>(m_identity.st_size); }

    // Reads exactly length bytes at offset; false when the file no longer holds them.
    bool ReadAt(std::uint64_t offset, void* into, std::size_t length);
    // Reads the file's first length bytes, of the version opened; false when that version no
    // longer holds them. Most headers came with the opening and cost no further call.
    bool ReadStart(void* into, std::size_t length);
    // The same for many parts at once.
    bool ReadPieces(const std::vector<FilePiece>& pieces);

    // Of each row starting at an offset in rows, reads only the spans given; false when the file
    // no longer holds them, or was written to since it was opened: Unchanged() is part of it.
    bool ReadSpans(const std::vector<std::uint64_t>& rows, const std::vector<ByteSpan>& spans, const RowLanding& land);

    // True while the file is the one opened, with the size and times it had then.
    bool Unchanged();

    // What a failed read means: Aborted when the storage did not answer, else ObjectBusy (the file
    // no longer holds what it held when opened).
    Status ReadFailure() const;

private:
    bool IsOpenedVersion(const struct stat& now) const;
    // Notes a call that failed for want of an answer.
    bool Answered(bool succeeded, bool notAnswering);

    storage::Handle m_handle { -1 };
    struct stat m_identity {};
    std::array<unsigned char, storage::kOpeningBytes> m_opening {};
    std::size_t m_openingLength { 0 };
    StorageBudget m_budget;
    // A call was given up on because the storage did not answer in time, or could not be made
    // while it still did not; every call fails from then on.
    bool m_notAnswering { false };
};

} // namespace gdiplus
