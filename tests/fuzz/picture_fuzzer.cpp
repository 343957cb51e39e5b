// Coverage-guided fuzzing of the picture reader, where every decoder runs: whatever bytes stand in
// the picture's place are described, sampled and decoded as the reader does for the view's paints,
// at a few sizes. Run by scripts/fuzz.sh; a crash, a hang or a sanitizer finding is a failure.

#include "gdiplus/ReaderServe.h"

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

Answer Put(Harness& h, gdiplus::reader::Ask ask)
{
    h.request->ask = ask;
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
    const Answer described = Put(h, Ask::Describe);
    if (described.status != Ok)
        return 0;
    h.request->picture = described.picture;
    // The rows and columns of the picture drawn small, whole, and a corner of it enlarged.
    const struct {
        int first, end, step;
    } samplings[] = { { 0, described.height, 5 }, { 0, described.height, 1 }, { described.height / 2, described.height, 1 } };
    for (const auto& sampling : samplings) {
        if (described.pixels == Pixels::Rows) {
            std::uint32_t used = 0;
            for (int line = sampling.first; line < sampling.end && used + 1 < kMostSpans / 2; line += sampling.step)
                h.request->spans[used++] = { line, line + 2 };
            h.request->rowSpans = used;
            for (int line = sampling.first; line < described.width && used + 1 < kMostSpans; line += sampling.step)
                h.request->spans[used++] = { line, line + 2 };
            h.request->columnSpans = used - h.request->rowSpans;
            Put(h, Ask::Sample);
        } else if (described.pixels == Pixels::AtDrawnSize) {
            h.request->width = 300 / sampling.step;
            h.request->height = 300 / sampling.step;
            Put(h, Ask::DecodeAt);
        }
    }
    // Described again with the drawing of a paint at scale 1, in one request.
    h.request->drawing = 1;
    h.request->place = { QRectF(5, 70, 100, 100), QRectF(0, 0, 344, 251) };
    h.request->width = 100;
    h.request->height = 100;
    const Answer drawn = Put(h, Ask::Describe);
    h.request->drawing = 0;
    h.request->released[0] = described.picture;
    h.request->released[1] = drawn.status == Ok ? drawn.picture : 0;
    h.request->releasedCount = 2;
    Put(h, Ask::Release);
    h.request->releasedCount = 0;
    return 0;
}
