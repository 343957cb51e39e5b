#pragma once

// The calls that the program makes of its storage helper, and the memory the two share. The
// socket carries each request and its reply; the bytes read travel in the shared memory.

#include "StorageHelper.h"
#include "gdiplus/Status.h"

#include <sys/stat.h>

#include <climits>
#include <cstddef>
#include <cstdint>

namespace gdiplus::storage {

enum class Operation : std::uint32_t { Open, Stat, Read, Gather, Close, WatchFolder };

struct Request {
    std::uint64_t sequence;
    Operation operation;
    int handle;
    std::uint32_t pieceCount;
    // For a gather: the first spanCount pieces are parts of a row, the others rows; its pieces
    // start at pieces[pieceFirst] of the shared memory and its bytes go to data[dataFirst].
    std::uint32_t spanCount;
    std::uint32_t pieceFirst;
    std::uint64_t dataFirst;
    char path[PATH_MAX];
};

struct Reply {
    std::uint64_t sequence;
    Operation operation;
    Status status;
    int handle;
    struct stat identity;
    std::uint32_t openingLength;
    unsigned char opening[kOpeningBytes];
    // When the helper sent it, on the monotonic clock (the program's steady clock), in
    // nanoseconds: a program kept from its processor after that has not waited for the storage.
    std::int64_t answeredAt;
};

struct PieceSpec {
    std::uint64_t offset;
    std::uint64_t length;
};

// Memory that the program and its helper share: the parts of files that a read asks for, and the
// bytes read, one after another. The socket carries the calls, and each side sleeps in it until
// the other has answered.
constexpr std::size_t kMaxPieces = 4096;
constexpr std::size_t kDataBytes = std::size_t { 16 } << 20;
struct SharedArea {
    PieceSpec pieces[kMaxPieces];
    unsigned char data[kDataBytes];
};

} // namespace gdiplus::storage
