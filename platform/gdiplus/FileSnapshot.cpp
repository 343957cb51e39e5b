/*
 * Reads one file through the storage helper and tells whether it is still the version that was
 * opened. Open keeps the handle, the file's status and its first bytes; later reads go by that
 * handle, and Unchanged and ReadSpans compare a newer status with the kept one. Once a call goes
 * unanswered, m_notAnswering stays set and later reads fail without asking the storage again.
 */
#include "FileSnapshot.h"

#include <cstring>

namespace gdiplus {

namespace {

bool operator==(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

} // namespace

FileSnapshot::~FileSnapshot()
{
    if (m_handle >= 0)
        storage::Close(m_handle);
}

bool FileSnapshot::Answered(bool succeeded, bool notAnswering)
{
    m_notAnswering = m_notAnswering || notAnswering;
    return succeeded;
}

Status FileSnapshot::Open(const String& path)
{
    const storage::Opened opened = storage::Open(path, m_budget);
    m_handle = opened.handle;
    m_identity = opened.identity;
    m_opening = opened.opening;
    m_openingLength = opened.openingLength;
    // Opening does not pass through Answered, so it sets the flag itself; without it ReadFailure
    // would answer ObjectBusy.
    if (opened.status == Aborted)
        m_notAnswering = true;
    return opened.status;
}

bool FileSnapshot::ReadAt(std::uint64_t offset, void* into, std::size_t length)
{
    return ReadPieces({ { offset, length, static_cast<unsigned char*>(into) } });
}

bool FileSnapshot::ReadStart(void* into, std::size_t length)
{
    if (m_notAnswering || m_handle < 0)
        return false;
    // The opening bytes belong to the opened version, so copying them needs no check. A longer
    // start is read from the file and checked after the read, as a check before it would miss a
    // write in between.
    if (length > m_openingLength)
        return ReadAt(0, into, length) && Unchanged();
    std::memcpy(into, m_opening.data(), length);
    return true;
}

bool FileSnapshot::ReadPieces(const std::vector<FilePiece>& pieces)
{
    if (m_notAnswering || m_handle < 0)
        return false;
    bool notAnswering = false;
    return Answered(storage::Read(m_handle, pieces, m_budget, notAnswering), notAnswering);
}

bool FileSnapshot::ReadSpans(const std::vector<std::uint64_t>& rows, const std::vector<ByteSpan>& spans, const RowLanding& land)
{
    if (m_notAnswering || m_handle < 0)
        return false;
    // With no rows there is nothing to copy, but the caller still relies on the answer to learn of
    // a change.
    if (rows.empty())
        return Unchanged();
    bool notAnswering = false;
    // The helper takes this status after copying the rows, which spares a separate call to
    // Unchanged.
    struct stat after {};
    return Answered(storage::ReadSpans(m_handle, rows, spans, m_budget, notAnswering, land, after), notAnswering)
        && IsOpenedVersion(after);
}

Status FileSnapshot::ReadFailure() const
{
    return m_notAnswering ? Aborted : ObjectBusy;
}

bool FileSnapshot::Unchanged()
{
    if (m_notAnswering || m_handle < 0)
        return false;
    struct stat now {};
    bool notAnswering = false;
    return Answered(storage::Stat(m_handle, now, m_budget, notAnswering), notAnswering) && IsOpenedVersion(now);
}

// A file with one name that another is renamed over goes from 1 link to 0: its change time moves,
// but 0 < 1 keeps it the same version. A change of permissions moves the change time with the
// links still at 1, and counts as a change.
bool FileSnapshot::IsOpenedVersion(const struct stat& now) const
{
    const bool sameContentTimes = now.st_ino == m_identity.st_ino && now.st_dev == m_identity.st_dev
        && now.st_size == m_identity.st_size && now.st_mtim == m_identity.st_mtim;
    // The change time also moves when a name of the file goes, as when another file is renamed
    // over it: its content is the same, and a write to it would have moved its modification time.
    return sameContentTimes && (now.st_ctim == m_identity.st_ctim || now.st_nlink < m_identity.st_nlink);
}

} // namespace gdiplus
