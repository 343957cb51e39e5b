#pragma once

#include "gdiplus/Status.h"
#include "rtl/Types.h"

#include <sys/stat.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace gdiplus {

// How long one picture may wait for its storage in all, over every call it makes of it, beyond
// what each call takes on a healthy storage. Far longer than any healthy read is late, and short
// enough that a window whose storage stops answering still answers its user at once.
inline constexpr std::chrono::milliseconds kStorageWaitBudget { 100 };
// What a call takes on a healthy storage: the way there and back, and its bytes at the pace of the
// slowest storage still healthy, a USB 2 stick or a share across a network. A picture that needs
// hundreds of calls (a 100-megapixel PNG is read through in 256 KiB pieces) then waits its calls
// out however long they take together, as long as each comes back in its time.
inline constexpr std::chrono::milliseconds kCallAllowance { 2 };
inline constexpr double kHealthyBytesPerSecond = 20.0 * (1 << 20);

// The time a picture has left to wait for its storage.
class StorageBudget {
public:
    std::chrono::nanoseconds Remaining() const { return m_remaining; }
    void Spend(std::chrono::nanoseconds spent) { m_remaining -= spent; }
    // What a call for this many bytes may take without spending any of a budget.
    static std::chrono::nanoseconds Allowance(std::size_t bytes)
    {
        return kCallAllowance + std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(static_cast<double>(bytes) / kHealthyBytesPerSecond));
    }

private:
    std::chrono::nanoseconds m_remaining { kStorageWaitBudget };
};

// Part of a file, and where in memory it goes.
struct FilePiece {
    std::uint64_t offset;
    std::size_t length;
    unsigned char* into { nullptr };
};


// Part of a row: offset bytes into it, length bytes long.
struct ByteSpan {
    std::uint64_t offset;
    std::uint64_t length;
};
// Takes the bytes read of rows[index]: its spans one after another.
using RowLanding = std::function<void(std::size_t index, const unsigned char* bytes)>;

// Every file-system call of reading pictures is made by a helper process of the program's own.
// Storage that stops answering (a hung network mount, a stalled disk) stalls the helper and never
// the window: a call that does not come back within its budget is given up on, and the program
// can still end at once, which it could not with a thread of its own stuck in the kernel. When the
// call comes back, every window that reads pictures paints again, so that whatever gave up reads
// afresh.
namespace storage {

// A file that the helper holds open: the helper's descriptor, and which helper holds it.
using Handle = std::int64_t;

// How many of a file's first bytes come with its opening: enough for every header that is looked
// at before anything else is read.
inline constexpr std::size_t kOpeningBytes = 256;

struct Opened {
    Status status { GenericError };
    Handle handle { -1 };
    struct stat identity {};
    // The file's first bytes, of the version that identity describes; none when the file changed
    // while they were read.
    std::array<unsigned char, kOpeningBytes> opening {};
    std::size_t openingLength { 0 };
};

// Each call fails, without waiting, while the helper is still busy with a call that was given up
// on. notAnswering tells the caller that its call failed so, or was itself given up on: the
// storage is not answering. Open says so as Aborted.
Opened Open(const String& path, StorageBudget& budget);
bool Stat(Handle handle, struct stat& status, StorageBudget& budget, bool& notAnswering);
bool Read(Handle handle, const std::vector<FilePiece>& pieces, StorageBudget& budget, bool& notAnswering);
// Reads of each row that starts at an offset in rows only the spans given: of rows far wider than
// what is drawn of them, only what is drawn is copied. False as Read is; also when a row's spans
// take more than the helper's shared memory holds. identityAfter is the file's status once the
// last row was copied.
bool ReadSpans(Handle handle, const std::vector<std::uint64_t>& rows, const std::vector<ByteSpan>& spans,
    StorageBudget& budget, bool& notAnswering, const RowLanding& land, struct stat& identityAfter);
// An inotify descriptor that watches the folder for changes of its entries and their files, or -1.
// The caller owns it; reading its events makes no call of the storage.
int WatchFolder(const String& folder, StorageBudget& budget);
// Closes without waiting for it: closing may wait for the storage too.
void Close(Handle handle);

} // namespace storage

} // namespace gdiplus
