// Coverage-guided fuzzing of the picture reader, where every decoder runs: whatever bytes stand in
// the picture's place are described, and drawn as the reader draws them for the view's paints,
// small, whole and a corner enlarged. Run by scripts/fuzz.sh; a crash, a hang or a sanitizer
// finding is a failure.

#include "gdiplus/reader/ReaderServe.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace {

using namespace gdiplus::reader;

struct Harness {
    Harness()
    {
        // The picture lives in an anonymous file, reached by path as the reader reaches the view's.
        descriptor = memfd_create("503.bmp", MFD_CLOEXEC);
        path = "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(descriptor);
    }

    Server server;
    int descriptor { -1 };
    std::string path;
    std::unique_ptr<Request> request = std::make_unique<Request>();
};

Harness* harness = nullptr;

Answer Describe(Harness& h, const gdiplus::StretchPlace* place)
{
    h.request->ask = Ask::Describe;
    h.request->drawing = place ? 1 : 0;
    if (place) {
        h.request->place = *place;
        h.request->width = static_cast<int>(place->onDevice.width());
        h.request->height = static_cast<int>(place->onDevice.height());
    }
    int handOver = -1;
    return h.server.Handle(*h.request, handOver);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    harness = new Harness; // lives until the process ends
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Harness& h = *harness;
    if (ftruncate(h.descriptor, 0) != 0 || pwrite(h.descriptor, data, size, 0) != static_cast<ssize_t>(size))
        return 0;
    std::memcpy(h.request->path, h.path.c_str(), h.path.size() + 1);
    if (Describe(h, nullptr).status != Ok)
        return 0;
    // Drawn small, at scale 1, and a corner of it enlarged past the view, as the view's paints draw.
    const QRectF shown(0, 0, 344, 251);
    const gdiplus::StretchPlace places[] = {
        { QRectF(5, 70, 20, 20), shown },
        { QRectF(5, 70, 100, 100), shown },
        { QRectF(-600, -500, 900, 800), shown },
    };
    for (const gdiplus::StretchPlace& place : places)
        Describe(h, &place);
    return 0;
}
