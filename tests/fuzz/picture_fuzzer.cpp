// Coverage-guided fuzzing of the picture-loading path: whatever bytes stand in the picture's place
// are loaded as the view loads them and drawn under a few world transforms. Run by
// scripts/fuzz.sh; a crash, a hang or a sanitizer finding is a failure.

#include "gdiplus/GdipObj.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <memory>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace {

struct Harness {
    Harness(int* argc, char*** argv)
        : application(*argc, *argv)
    {
        const GdiplusStartupInput input;
        GdiplusStartup(&token, &input, nullptr);
        // The picture lives in an anonymous file, reached by path as the view reaches its own:
        // through this process's entry in /proc, since the storage helper, another process,
        // opens it.
        descriptor = memfd_create("503.bmp", MFD_CLOEXEC);
        path = "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(descriptor);
    }

    QGuiApplication application;
    ULONG_PTR token { 0 };
    int descriptor { -1 };
    std::string path;
};

Harness* harness = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    harness = new Harness(argc, argv); // lives until the process ends
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (ftruncate(harness->descriptor, 0) != 0 || pwrite(harness->descriptor, data, size, 0) != static_cast<ssize_t>(size))
        return 0;

    QImage surface(96, 64, QImage::Format_ARGB32_Premultiplied);
    surface.fill(Qt::white);
    QPainter painter(&surface);
    DeviceContext context { &painter };
    const struct {
        float x, y, scale;
    } transforms[] = { { 0, 0, 1.0f }, { -30, 10, 3.0f }, { 5, 5, 0.2f }, { 90, 60, 0.5f } };
    for (const auto& transform : transforms) {
        TGPImage image(harness->path);
        TGPGraphics graphics(&context);
        graphics.TranslateTransform(transform.x, transform.y);
        graphics.ScaleTransform(transform.scale, transform.scale);
        graphics.DrawImage(&image, MakeRect(0, 0, 100, 100));
        (void)image.GetWidth();
    }
    return 0;
}
