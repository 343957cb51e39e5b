#pragma once

#include "MappedPixels.h"
#include "ReaderProtocol.h"
#include "gdiplus/Status.h"
#include "rtl/Types.h"

#include <QPoint>
#include <QSize>

#include <chrono>
#include <memory>
#include <vector>

namespace gdiplus::reader {

// How long a call may wait in all for the picture's storage: the time the reader neither runs nor
// waits for a processor, whether or not its reads get on. Far longer than a healthy disk keeps a
// paint, and short enough that a window on slow or stopped storage still answers its user at
// once. A call given up on leaves the reader to it; until it comes back, every call is refused at
// once. When the storage had stopped answering, every window that reads pictures paints again once
// it comes back; when it was merely slow, none does, so that no paint follows another to read on
// and on from it.
inline constexpr std::chrono::milliseconds kStorageBudget { 250 };

// A drawing that a description is asked for with: where the picture is stretched to, and the
// size a JPEG is decoded at for it.
struct Drawing {
    StretchPlace place;
    QSize size;
};

struct Description {
    Status status { GenericError };
    QSize size;
    // Where a picture that is a symbolic link leads, and each link on the way; empty for one that
    // is no link.
    String target;
    std::vector<String> links;
    // Why it was not described or not drawn, where more can be told than the status.
    ImageRefusal refusal;
    String formatName;
    // With a drawing: whether it was drawn, and the part of the picture in view at the device's
    // resolution, to be put down 1:1 from device pixel origin on; none when no part is in view.
    Status drawn { GenericError };
    std::unique_ptr<MappedPixels> pixels;
    QPoint origin;
};

// Starts the reader, ahead of the first picture, so that it is ready when the first paint asks.
void Start();

// Opens and describes the picture at path and, when there is a drawing, draws it, in one request.
// Aborted when the reader did not answer in time.
Description Describe(const String& path, const Drawing* drawing = nullptr);
// An inotify descriptor that watches the folder for changes of its entries and their files, or -1.
// The caller owns it; reading its events makes no call of the storage.
int WatchFolder(const String& folder);

} // namespace gdiplus::reader
