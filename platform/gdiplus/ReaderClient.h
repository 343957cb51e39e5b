#pragma once

#include "MappedPixels.h"
#include "ReaderProtocol.h"
#include "StretchPlan.h"
#include "gdiplus/Status.h"
#include "rtl/Types.h"

#include <QSize>
#include <QSizeF>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace gdiplus::reader {

// How long a call may wait while the reader makes no progress and does not wait for a processor
// either: far longer than any healthy storage is late, and short enough that a window whose
// storage stops answering still answers its user at once. A call given up on leaves the reader
// to it; until it comes back, every call is refused at once as not answering, and when it comes
// back, every window that reads pictures paints again.
inline constexpr std::chrono::milliseconds kStallBudget { 100 };

// A picture that the reader holds for the program, and which reader holds it: a picture of a
// reader that went away names nothing of its successor's.
using PictureId = std::uint64_t;

// A drawing that a description is asked for with: where the picture is stretched to, and the
// size a JPEG is drawn at.
struct Drawing {
    StretchPlace place;
    QSize size;
};

struct Description {
    Status status { GenericError };
    PictureId picture { 0 };
    Pixels pixels { Pixels::None };
    QSize size;
    String formatName;
    // Whole or Rows: the memory the pixels are, or come, in.
    std::unique_ptr<MappedPixels> memory;
    // With a drawing: whether what it needs came, the rows it samples read into memory, or the
    // JPEG decoded at its size, here.
    Status drawn { GenericError };
    std::unique_ptr<MappedPixels> decoded;
    QSizeF decodedExtent;
};

// Starts the reader, ahead of the first picture, so that it is ready when the first paint asks.
void Start();

// Opens and describes the picture at path, and reads what the drawing needs of it, when there is
// one, in the same request. Aborted when the reader did not answer in time.
Description Describe(const String& path, const Drawing* drawing = nullptr);
// Reads the rows and columns of a picture described with Pixels::Rows into its memory.
Status Sample(PictureId picture, const std::vector<Span>& rows, const std::vector<Span>& columns);
// Decodes a picture described with Pixels::AtDrawnSize at about size, the rows that a drawing at
// place samples.
// extent: the picture's extent in the pixels decoded.
Status DecodeAt(PictureId picture, const QSize& size, const StretchPlace& place, std::unique_ptr<MappedPixels>& decoded,
    QSizeF& extent);
// Done with the picture; does not wait. The release goes with the next request, or on its own
// once no request has come for a while.
void Release(PictureId picture);
// An inotify descriptor that watches the folder for changes of its entries and their files, or -1.
// The caller owns it; reading its events makes no call of the storage.
int WatchFolder(const String& folder);

} // namespace gdiplus::reader
