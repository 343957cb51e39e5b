#pragma once

// What the program asks of its picture reader, and what the reader answers. Each request and each
// answer is one message on a socket. A request names the picture and what one drawing needs; the
// answer is its status, its description for the readout and the pixels of the drawing, in memory
// the reader makes and hands over with it.

#include "gdiplus/Refusal.h"
#include "gdiplus/Status.h"

#include <QRectF>

#include <climits>
#include <cstdint>
#include <type_traits>

namespace gdiplus {

// Where a picture is stretched to, whatever its size: its edges on whole device pixels, and the
// part of the device that the painter reaches.
struct StretchPlace {
    QRectF onDevice;
    QRectF shown;
};
static_assert(std::is_trivially_copyable_v<StretchPlace>);

} // namespace gdiplus

namespace gdiplus::reader {

// The most pixels that memory handed over, or a picture's memory in the reader, may have.
inline constexpr std::uint64_t kMostPixels = std::uint64_t { 1 } << 30;

// The argument that starts the program's own executable as its picture reader. Its channel is
// descriptor 3, its progress page descriptor 4.
inline constexpr char kArgument[] = "--picture-reader";
inline constexpr int kChannel = 3;
inline constexpr int kProgressPage = 4;

enum class Ask : std::uint32_t {
    // Opens the picture at path and reads what it is: its size and format, or why it is not read;
    // with a drawing, also draws the part of it in view.
    Describe,
    // An inotify descriptor watching the folder at path.
    WatchFolder,
};

struct Request {
    std::uint64_t sequence;
    Ask ask;
    // Describe: whether a drawing comes with it; where the picture is stretched to on the device
    // and the part of the device in view, and the size a JPEG is decoded at for it.
    std::uint32_t drawing;
    StretchPlace place;
    std::int32_t width;
    std::int32_t height;
    // What to read.
    char path[PATH_MAX];
};

static_assert(std::is_trivially_copyable_v<Request>);

// Pixels handed over with an answer: the drawing of the part of the picture in view, at the
// device's resolution, from device pixel (left, top) on.
struct Memory {
    std::int32_t left;
    std::int32_t top;
    std::int32_t width;
    std::int32_t height;
    // The QImage format of the pixels and their bytes a row.
    std::int32_t pixelFormat;
    std::int64_t stride;
    // Which memory the pixels are in: the same number for the same memory, kept from an earlier
    // drawing of the same size and written anew.
    std::uint64_t number;
};

// Why a picture was refused, as the reader tells it (see ImageRefusal).
struct Refusal {
    RefusalKind kind;
    std::int64_t present;
    std::int64_t promised;
    std::int64_t pixels;
    char what[32];
};

struct Answer {
    std::uint64_t sequence;
    Ask ask;
    Status status;
    // The picture's own size and format.
    std::int32_t width;
    std::int32_t height;
    char formatName[16];
    // With a drawing: whether it was drawn, and the memory it is in (none when no part of the
    // picture is in view).
    Status drawn;
    Memory memory;
    // The picture lies outside what this reader may read; a new reader can.
    std::uint32_t renew;
    // Where a picture that is a symbolic link leads, through every link, and then each link on the
    // way, each ended by a zero byte: the window follows those files too. Empty for a picture
    // that is no link.
    char target[PATH_MAX];
    // Why the picture was not described or not drawn, where more can be told than the status.
    Refusal refusal;
    // What the reader did for this request, for the program's diagnostics.
    std::int64_t bmpRowsRead;
    std::int64_t jpegPixelsDecoded;
    std::int64_t bytesHeldBefore;
    std::int64_t bytesHeldPeak;
};

// Memory the two share from the reader's start: the reader counts every read of a picture's file
// it finishes, so that the program tells a storage that stalls from one that is merely slow.
struct ProgressPage {
    volatile std::uint64_t reads;
};

} // namespace gdiplus::reader
