#pragma once

// What the program asks of its picture reader, and what the reader answers. Each request and each
// answer is one message on a socket; pixels travel in memory the reader makes and hands over with
// the answer, which the program maps and draws from.

#include "RowMemory.h"
#include "StretchPlan.h"
#include "gdiplus/Status.h"

#include <climits>
#include <cstdint>
#include <type_traits>

namespace gdiplus::reader {

// The argument that starts the program's own executable as its picture reader. Its channel is
// descriptor 3, its progress page descriptor 4.
inline constexpr char kArgument[] = "--picture-reader";
inline constexpr int kChannel = 3;
inline constexpr int kProgressPage = 4;

enum class Ask : std::uint32_t {
    // Opens the picture at path and reads what it is: its size and format, or why it is not read;
    // with a drawing, also what the drawing needs of it, so that a paint asks once.
    Describe,
    // Reads the rows and columns of a picture read by rows that a drawing samples.
    Sample,
    // Decodes a picture decoded at the size it is drawn (a JPEG) at about width x height.
    DecodeAt,
    // Only the pictures released; no answer.
    Release,
    // An inotify descriptor watching the folder at path.
    WatchFolder,
};

// How the pixels of a described picture come.
enum class Pixels : std::uint32_t {
    None,
    // Decoded whole, in the memory handed over with the description.
    Whole,
    // Rows read into the memory handed over with the description as Sample asks for them.
    Rows,
    // Decoded by DecodeAt, into memory handed over with that answer.
    AtDrawnSize,
};

// As many row and column spans as a request carries: more than any window has device pixels.
inline constexpr std::size_t kMostSpans = 8192;
// As many pictures as a request releases, before it is asked for.
inline constexpr std::size_t kMostReleased = 16;

struct Request {
    std::uint64_t sequence;
    Ask ask;
    std::uint32_t picture;
    // Every request: the pictures that the program is done with, released first.
    std::uint32_t releasedCount;
    std::uint32_t released[kMostReleased];
    // Describe: whether a drawing comes with it, and where (DecodeAt too): a picture read by rows
    // is sampled for it, a JPEG decoded at the size drawn.
    std::uint32_t drawing;
    StretchPlace place;
    // DecodeAt, Describe with a drawing: the size a JPEG is drawn at.
    std::int32_t width;
    std::int32_t height;
    // Describe, WatchFolder: what to read.
    char path[PATH_MAX];
    // Sample: rowSpans spans of rows, then columnSpans spans of columns. Only the spans used are
    // sent.
    std::uint32_t rowSpans;
    std::uint32_t columnSpans;
    Span spans[kMostSpans];
};

static_assert(std::is_trivially_copyable_v<Request>);

// Pixels handed over with an answer.
struct Memory {
    std::int32_t width;
    std::int32_t height;
    // The QImage format of the pixels and their bytes a row.
    std::int32_t pixelFormat;
    std::int64_t stride;
    // Which memory the pixels are in: the same number for the same memory, kept from an earlier
    // picture of the same size.
    std::uint64_t number;
    // The whole picture's extent in these pixels: a JPEG decoded at a reduced scale covers its last
    // row and column only in part.
    double extentWidth;
    double extentHeight;
};

struct Answer {
    std::uint64_t sequence;
    Ask ask;
    Status status;
    std::uint32_t picture;
    Pixels pixels;
    // The picture's own size and format.
    std::int32_t width;
    std::int32_t height;
    char formatName[16];
    // The pixels handed over: of a described picture read whole or by rows, or of a JPEG decoded
    // at its drawn size.
    Memory memory;
    // Describe with a drawing: whether what the drawing needs came (rows sampled, a JPEG decoded).
    Status drawn;
    // Describe: the picture lies outside what this reader may read; a new reader can.
    std::uint32_t renew;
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
