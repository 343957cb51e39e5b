#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

namespace gdiplus {

// How many graphics, image and pen objects exist right now.
int LiveObjectCount();

// How many picture rows have been read from uncompressed 24-bit BMP files, in all: what drawing
// such pictures has touched of their files.
long long BmpRowsRead();

// How many calls the program has made of its picture reader, in all: requests that wait for an
// answer.
long long PictureReaderCalls();

// How many pixels have been decoded from JPEG pictures, in all: a JPEG is decoded at about the
// size it is drawn, not at its own.
long long JpegPixelsDecoded();

// The most bytes that reading pictures (rows, decoded pictures, decoders' buffers) has held at
// once above what the reader held as the call began, since the last reset, and the reset.
long long PictureBytesHeldPeak();
void ResetPictureBytesHeldPeak();

// When the windows that drew a changed picture paint again, once its file has settled: the latest
// such moment of every watched folder, or none while no change waits to settle.
std::optional<std::chrono::steady_clock::time_point> PictureSettlesAt();

// How much processor time one call may take of the picture reader before the reader is ended as a
// decoder gone astray: 20 s, unless a test shortens it.
void SetLongestReaderRun(std::chrono::nanoseconds run);

// For tests: every start of a picture reader fails while refused, as when no process can be made.
void RefuseReaderStarts(bool refused);
// The delay of every retry of a reader's start scheduled so far, in turn.
std::vector<std::chrono::milliseconds> ReaderRetriesScheduled();

// How many folders are watched for changes to the pictures the windows drew.
std::size_t WatchedFolderCount();
// For tests: every folder watch is closed, and the next paint asks for its folder's again.
void ForgetWatchedFolders();

// Whether a graphics session is open.
bool SessionIsOpen();

} // namespace gdiplus
