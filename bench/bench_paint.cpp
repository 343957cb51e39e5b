// How fast the view paints, through the whole stack (component canvas, graphics layer, Qt),
// side by side with the floor: the same scene drawn straight on QPainter in the same run.
//
//   build/bench/bench_paint [--benchmark_filter=REGEX]
//
// Every case runs five times and reports medians; after the table a summary gives the ratio of
// each whole-stack paint to its floor, the time per step of a drag over all 501 positions of the
// first trackbar, and the peak memory of a paint with the largest picture.

#include "Unit1.h"
#include "gdiplus/Session.h"
#include "rtl/ProgramPath.h"
#include "vcl/Application.h"
#include "vcl/VclRuntime.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>
#include <map>
#include <string>

namespace {

struct ViewSize {
    int width, height;
};
constexpr ViewSize kViewSizes[] = { { 344, 251 }, { 1920, 1080 }, { 3840, 2160 } };
constexpr QSize kPictureSizes[] = { { 100, 100 }, { 1000, 1000 }, { 4000, 3000 } };
constexpr float kScales[] = { 1.0f, 3.0f };

TMyPanel* View()
{
    for (int i = 0; i < Form1->ComponentCount(); ++i)
        if (auto* view = dynamic_cast<TMyPanel*>(Form1->Components(i)))
            return view;
    return nullptr;
}

QString PicturePath()
{
    return QString::fromStdString(ExtractFilePath(ParamStr0())) + "503.bmp";
}

// Puts a 24-bit BMP (or a JPEG) of that size in the picture's place, unless it is there already.
void UsePicture(QSize size, const char* format = "BMP")
{
    static QSize current;
    static QByteArray currentFormat;
    if (size == current && currentFormat == format)
        return;
    QImage picture(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y) {
        uchar* row = picture.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            row[3 * x + 0] = static_cast<uchar>(x * 255 / size.width());
            row[3 * x + 1] = static_cast<uchar>(y * 255 / size.height());
            row[3 * x + 2] = static_cast<uchar>((x + y) % 256);
        }
    }
    QFile::remove(PicturePath());
    picture.save(PicturePath(), format);
    current = size;
    currentFormat = format;
}

void UseViewSize(ViewSize size)
{
    Form1->Handle()->resize(size.width + 10, size.height + 75);
    QCoreApplication::processEvents();
}

void PaintWholeStack(benchmark::State& state, ViewSize viewSize, QSize pictureSize, float scale, const char* format)
{
    UsePicture(pictureSize, format);
    UseViewSize(viewSize);
    TMyPanel* view = View();
    view->SetXLocation(20.0f);
    view->SetYLocation(10.0f);
    view->SetScale(scale);
    QImage target(viewSize.width, viewSize.height, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view->Handle()->render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(target.constBits());
    }
}

// The same scene as the fastest plain-Qt program would paint it: a white background, the picture
// read with Qt's reader and stretched smoothly, a dashed black outline, all straight into the
// target (Qt's backing store already composes off-screen, so no buffer of its own).
void PaintFloor(benchmark::State& state, ViewSize viewSize, QSize pictureSize, float scale, const char* format)
{
    UsePicture(pictureSize, format);
    const QString path = PicturePath();
    QImage target(viewSize.width, viewSize.height, QImage::Format_ARGB32_Premultiplied);
    const QRectF square(20.0, 10.0, 100.0 * scale, 100.0 * scale);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.fillRect(target.rect(), Qt::white);
        const QImage picture(path);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(square, picture);
        QPen pen(Qt::black, 1.0);
        pen.setDashPattern({ 3, 1 });
        painter.setPen(pen);
        painter.drawRect(square);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

// The 501 positions of the first trackbar in turn, each followed by the event processing that
// paints it, at the start-up window size.
void DragStream(benchmark::State& state)
{
    UsePicture({ 300, 300 });
    UseViewSize(kViewSizes[0]);
    TTrackBar* trackBar = Form1->TrackBar1;
    for (auto _ : state) {
        for (int position = trackBar->Min(); position <= trackBar->Max(); ++position) {
            trackBar->SetPosition(position);
            QCoreApplication::processEvents();
        }
    }
    state.SetItemsProcessed(state.iterations() * (trackBar->Max() - trackBar->Min() + 1));
}

long ReadStatusKilobytes(const char* field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(static_cast<int>(std::strlen(field))).trimmed().split(' ').first().toLong();
    return -1;
}

// Resident memory a paint of the largest picture needs above what the program holds at rest.
void PeakMemory(benchmark::State& state)
{
    UsePicture(kPictureSizes[2]);
    UseViewSize(kViewSizes[0]);
    TMyPanel* view = View();
    view->SetScale(1.0f);
    QImage target(kViewSizes[0].width, kViewSizes[0].height, QImage::Format_ARGB32_Premultiplied);
    view->Handle()->render(&target); // warm up
    long aboveResting = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Writing 5 resets the peak to the current resident size.
        const int clear = ::open("/proc/self/clear_refs", O_WRONLY);
        if (clear >= 0) {
            [[maybe_unused]] const auto written = ::write(clear, "5", 1);
            ::close(clear);
        }
        const long resting = ReadStatusKilobytes("VmRSS:");
        state.ResumeTiming();
        view->Handle()->render(&target);
        aboveResting = std::max(aboveResting, ReadStatusKilobytes("VmHWM:") - resting);
    }
    state.counters["peak_above_rest_MiB"] = aboveResting / 1024.0;
    state.counters["file_MiB"] = QFile(PicturePath()).size() / 1048576.0;
}

// 10,000 paints with changing offsets and scales after a warm-up of 1,000: how much the resident
// memory grew over them.
void Soak(benchmark::State& state)
{
    UsePicture({ 300, 300 });
    UseViewSize(kViewSizes[0]);
    TMyPanel* view = View();
    QImage target(kViewSizes[0].width, kViewSizes[0].height, QImage::Format_ARGB32_Premultiplied);
    const float scales[] = { 0.2f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f };
    const auto paint = [&](int i) {
        view->SetXLocation(float(i % 501 - 250));
        view->SetYLocation(float((i * 7) % 301 - 150));
        view->SetScale(scales[i % 7]);
        view->Handle()->render(&target);
    };
    long growth = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            paint(i);
        const long warm = ReadStatusKilobytes("VmRSS:");
        for (int i = 0; i < 10000; ++i)
            paint(i);
        growth = ReadStatusKilobytes("VmRSS:") - warm;
    }
    state.counters["rss_growth_KiB"] = double(growth);
}

std::string CaseName(ViewSize view, QSize picture, float scale)
{
    char name[96];
    std::snprintf(name, sizeof name, "view %dx%d, picture %dx%d, scale %.1f", view.width, view.height,
        picture.width(), picture.height(), scale);
    return name;
}

// Prints the table as usual and keeps each median, for the summary.
class MedianCollector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] = run;
    }
    std::map<std::string, Run> medians;
};

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    VclRuntime vcl(argc, argv);
    GdiplusStartupInput input;
    ULONG_PTR token = 0;
    GdiplusStartup(&token, &input, nullptr);
    Application->CreateForm(Form1);
    Form1->Show();

    for (const QSize picture : kPictureSizes)
        for (const ViewSize view : kViewSizes)
            for (const float scale : kScales) {
                const std::string name = CaseName(view, picture, scale);
                benchmark::RegisterBenchmark(("stack: " + name).c_str(), PaintWholeStack, view, picture, scale, "BMP")
                    ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
                benchmark::RegisterBenchmark(("floor: " + name).c_str(), PaintFloor, view, picture, scale, "BMP")
                    ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
            }
    // A photograph: the JPEG is decoded at about the size it is drawn.
    for (const float scale : kScales) {
        const std::string name = CaseName(kViewSizes[0], kPictureSizes[2], scale) + " (JPEG)";
        benchmark::RegisterBenchmark(("stack: " + name).c_str(), PaintWholeStack, kViewSizes[0], kPictureSizes[2], scale, "JPEG")
            ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark(("floor: " + name).c_str(), PaintFloor, kViewSizes[0], kPictureSizes[2], scale, "JPEG")
            ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    }
    benchmark::RegisterBenchmark("drag stream: 501 positions", DragStream)
        ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("peak memory: largest picture", PeakMemory)->Iterations(20);
    benchmark::RegisterBenchmark("soak: 10,000 paints", Soak)->Iterations(1)->Unit(benchmark::kMillisecond);

    // Warm up caches, allocator and clock before the first measured case.
    UsePicture(kPictureSizes[0]);
    {
        QImage target(kViewSizes[0].width, kViewSizes[0].height, QImage::Format_ARGB32_Premultiplied);
        for (int i = 0; i < 2000; ++i)
            View()->Handle()->render(&target);
    }

    benchmark::Initialize(&argc, argv);
    MedianCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nwhole stack / floor (medians)\n");
    for (const auto& [name, stack] : reporter.medians) {
        if (name.rfind("stack: ", 0) != 0)
            continue;
        const auto floor = reporter.medians.find("floor: " + name.substr(7));
        if (floor != reporter.medians.end())
            std::printf("  %-52s %8.3f ms / %8.3f ms = %5.2f\n", name.substr(7).c_str(), stack.GetAdjustedRealTime(),
                floor->second.GetAdjustedRealTime(), stack.GetAdjustedRealTime() / floor->second.GetAdjustedRealTime());
    }
    const auto drag = reporter.medians.find("drag stream: 501 positions");
    if (drag != reporter.medians.end())
        std::printf("drag stream: %.3f ms per step\n", drag->second.GetAdjustedRealTime() / 501.0);

    benchmark::Shutdown();
    Application->DestroyComponents();
    Form1 = nullptr;
    GdiplusShutdown(token);
    return 0;
}
