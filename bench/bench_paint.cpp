// How fast the view paints, through the whole stack (component canvas, graphics layer, Qt),
// side by side with the floor: the least that plain Qt needs for the same pixels, in the same run.
//
//   build/bench/bench_paint [--benchmark_filter=REGEX]
//
// Pictures are like photographs (smooth shapes under fine grain, which neither compresses nor
// decodes as easily as a gradient), made once into build/bench/pictures. Every case runs five
// times and reports medians; after the table a summary gives the ratio of each whole-stack paint
// to its floor, the time per step of a paced drag, and the peak memory of a paint per format and
// picture size.

#include "EncodedPictures.h"
#include "Unit1.h"
#include "gdiplus/Reader.h"
#include "gdiplus/Diagnostics.h"
#include "gdiplus/Session.h"
#include "rtl/ProgramPath.h"
#include "vcl/Application.h"
#include "vcl/VclRuntime.h"

#include <benchmark/benchmark.h>
#include <isa-l/igzip_lib.h>
#include <png.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

enum class Format { Bmp, Png, Jpeg };
constexpr Format kFormats[] = { Format::Bmp, Format::Png, Format::Jpeg };

const char* Name(Format format)
{
    return format == Format::Bmp ? "BMP" : format == Format::Png ? "PNG" : "JPEG";
}

struct ViewSize {
    int width, height;
};
constexpr ViewSize kStartupView { 344, 251 };
constexpr ViewSize kViewSizes[] = { kStartupView, { 1920, 1080 }, { 3840, 2160 } };
constexpr QSize kPhoto { 4000, 3000 };
constexpr QSize kBmpSizes[] = { { 100, 100 }, { 1000, 1000 }, kPhoto };
constexpr float kScales[] = { 0.2f, 1.0f, 3.0f };
constexpr int kMemorySides[] = { 1000, 4000, 10000 };
constexpr float kX = 20.0f, kY = 10.0f;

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

// Smooth shapes, as of things in a photograph, under grain of a few levels.
unsigned PhotoPixel(int x, int y, QSize size)
{
    static const std::array<int, 1024> wave = [] {
        std::array<int, 1024> table {};
        for (int i = 0; i < 1024; ++i)
            table[static_cast<std::size_t>(i)] = static_cast<int>(std::lround(60 * std::sin(i * 2 * M_PI / 1024)));
        return table;
    }();
    const int u = x * 1024 / std::max(1, size.width() / 3), v = y * 1024 / std::max(1, size.height() / 2);
    const auto at = [&](int i) { return wave[static_cast<std::size_t>(i & 1023)]; };
    const unsigned grain = (static_cast<unsigned>(x) * 2654435761u ^ static_cast<unsigned>(y) * 2246822519u) >> 27;
    const auto channel = [&](int base) { return static_cast<unsigned>(std::clamp(base + static_cast<int>(grain), 0, 255)); };
    const unsigned r = channel(128 + at(u) + at(v / 2 + 100) / 2);
    const unsigned g = channel(120 + at(u / 2 + v) / 2 + at(v + 300) / 2);
    const unsigned b = channel(110 + at(u + v + 500) + at(u / 3) / 3);
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// The picture of that format and size, made on first use and kept for later runs.
QString CachedPicture(Format format, QSize size)
{
    const QString folder = QCoreApplication::applicationDirPath() + "/pictures";
    QDir().mkpath(folder);
    const QString path = QString("%1/photo-%2x%3.%4").arg(folder).arg(size.width()).arg(size.height()).arg(QString(Name(format)).toLower());
    if (QFileInfo::exists(path))
        return path;
    const encoded::PixelAt pixel = [size](int x, int y) { return PhotoPixel(x, y, size); };
    const QString written = path + ".new";
    bool ok = false;
    std::fprintf(stderr, "making %s\n", qPrintable(path));
    switch (format) {
    case Format::Bmp:
        ok = encoded::WriteBmp(written, size.width(), size.height(), pixel);
        break;
    case Format::Png:
        ok = encoded::WritePng(written, { encoded::PngKind::Rgb8, size.width(), size.height(), false }, pixel);
        break;
    case Format::Jpeg:
        ok = encoded::WriteJpeg(written, size.width(), size.height(), pixel);
        break;
    }
    if (!ok || !QFile::rename(written, path))
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    return path;
}

// Reads the file through once, so that its pages are in memory: a paint that meets a cold disk
// gives up on its storage after 100 ms (and paints again once it answers), which would measure the
// disk, or nothing, rather than the program.
// Into a buffer of its own: memory from the heap would stay with the process and hide what a
// paint then takes.
void Warm(const QString& path)
{
    const int file = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return;
    static char chunk[64 << 10];
    while (::read(file, chunk, sizeof chunk) > 0) { }
    ::close(file);
}

// Links the picture file into the place the view reads it from.
void UsePictureAt(const QString& target)
{
    Warm(target);
    if (QFileInfo(PicturePath()).symLinkTarget() == target)
        return;
    QFile::remove(PicturePath());
    QFile::link(target, PicturePath());
}

void UsePicture(Format format, QSize size)
{
    UsePictureAt(CachedPicture(format, size));
}

void UseViewSize(ViewSize size)
{
    Form1->Handle()->resize(size.width + 10, size.height + 75);
    QCoreApplication::processEvents();
}

void SetView(float x, float y, float scale)
{
    TMyPanel* view = View();
    view->SetXLocation(x);
    view->SetYLocation(y);
    view->SetScale(scale);
}

// Whether the last paint showed the picture (the middle of a photograph is not the background);
// when it did not, the case ends with the readout's reason instead of a time.
bool ShownElseSkipped(benchmark::State& state, const QImage& target, float scale)
{
    const QPoint middle(std::min(static_cast<int>(kX + 50 * scale), target.width() - 1),
        std::min(static_cast<int>(kY + 50 * scale), target.height() - 1));
    if (target.pixel(middle) != qRgb(255, 255, 255))
        return true;
    QCoreApplication::sendPostedEvents();
    state.SkipWithError(("the picture was not drawn: " + View()->Handle()->toolTip()).toStdString().c_str());
    return false;
}

// The processor time that a process has taken, all its threads: from /proc, in seconds.
double ProcessCpuSeconds(pid_t pid)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The fields after the command's name, which may hold spaces, in parentheses.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return (fields[11].toDouble() + fields[12].toDouble()) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// This process and the processes it started (the picture reader): the program's every process.
QList<pid_t> ProgramProcesses()
{
    QList<pid_t> processes { ::getpid() };
    for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(QString("/proc/self/task/%1/children").arg(task));
        if (children.open(QIODevice::ReadOnly))
            for (const QByteArray& child : children.readAll().split(' '))
                if (!child.trimmed().isEmpty())
                    processes << static_cast<pid_t>(child.trimmed().toInt());
    }
    return processes;
}

double ProgramCpuSeconds()
{
    double seconds = 0;
    for (const pid_t process : ProgramProcesses())
        seconds += ProcessCpuSeconds(process);
    return seconds;
}

void PaintWholeStack(benchmark::State& state, ViewSize viewSize, Format format, QSize pictureSize, float scale)
{
    UsePicture(format, pictureSize);
    UseViewSize(viewSize);
    SetView(kX, kY, scale);
    QImage target(viewSize.width, viewSize.height, QImage::Format_ARGB32_Premultiplied);
    const double cpuBefore = ProgramCpuSeconds();
    for (auto _ : state) {
        View()->Handle()->render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["cpu_ms_every_process"] = benchmark::Counter((ProgramCpuSeconds() - cpuBefore) * 1000.0, benchmark::Counter::kAvgIterations);
    ShownElseSkipped(state, target, scale);
}

// The rows of a PNG from the top down to row last, decoded with libpng into a picture of the
// painter's format: the least a plain program decodes to draw that much of it.
QImage DecodePngDownTo(const QString& path, int last)
{
    std::FILE* file = std::fopen(path.toLocal8Bit().constData(), "rb");
    if (!file)
        return {};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    QImage picture;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        png_set_bgr(png);
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
        png_read_update_info(png, info);
        picture = QImage(static_cast<int>(png_get_image_width(png, info)), static_cast<int>(png_get_image_height(png, info)), QImage::Format_RGB32);
        for (int y = 0; y <= std::min(last, picture.height() - 1); ++y)
            png_read_row(png, picture.scanLine(y), nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return picture;
}

// The pixels of an uncompressed 24-bit BMP that drawing it into square samples, read with one
// pread a row into a picture of the painter's format kept from one paint to the next: the least a
// program reads to draw it. For each device line in view, the two picture lines that smoothing
// blends at its centre.
class SampledBmp {
public:
    explicit SampledBmp(const QString& path)
        : m_descriptor(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
    {
        unsigned char header[54] {};
        if (m_descriptor < 0 || ::pread(m_descriptor, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header))
            return;
        const auto u32 = [&](int at) { return header[at] | header[at + 1] << 8 | header[at + 2] << 16 | header[at + 3] << 24; };
        m_offset = u32(10);
        m_picture = QImage(u32(18), std::abs(u32(22)), QImage::Format_RGB32);
        m_bottomUp = u32(22) > 0;
        m_stride = (m_picture.width() * 3 + 3) & ~3;
    }
    ~SampledBmp()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    SampledBmp(const SampledBmp&) = delete;
    SampledBmp& operator=(const SampledBmp&) = delete;

    const QImage& Read(const QRectF& square, const QSize& view)
    {
        const auto sampled = [](double start, double length, int pixels, int shown) {
            std::vector<int> lines;
            for (int device = std::max(0, int(start)); device < std::min(shown, int(std::ceil(start + length))); ++device) {
                const int line = int(std::floor((device + 0.5 - start) * pixels / length - 0.5));
                for (const int each : { line, line + 1 })
                    if (each >= 0 && each < pixels && (lines.empty() || lines.back() < each))
                        lines.push_back(each);
            }
            return lines;
        };
        const std::vector<int> rows = sampled(square.top(), square.height(), m_picture.height(), view.height());
        const std::vector<int> columns = sampled(square.left(), square.width(), m_picture.width(), view.width());
        if (rows.empty() || columns.empty())
            return m_picture;
        const int first = columns.front();
        std::vector<unsigned char> bytes(static_cast<std::size_t>(columns.back() - first + 1) * 3);
        for (const int row : rows) {
            const int stored = m_bottomUp ? m_picture.height() - 1 - row : row;
            if (::pread(m_descriptor, bytes.data(), bytes.size(), m_offset + static_cast<off_t>(stored) * m_stride + first * 3) <= 0)
                break;
            auto* to = reinterpret_cast<QRgb*>(m_picture.scanLine(row));
            for (const int column : columns) {
                const unsigned char* from = bytes.data() + (column - first) * 3;
                to[column] = qRgb(from[2], from[1], from[0]);
            }
        }
        return m_picture;
    }

private:
    int m_descriptor;
    off_t m_offset { 0 };
    int m_stride { 0 };
    bool m_bottomUp { true };
    QImage m_picture;
};

// The PNG's image data inflated with ISA-L, into a buffer of 256 KiB used over and over, and nothing
// else: the floor of any paint that draws the picture's bottom row, as a PNG is read only through.
void InflateAlone(benchmark::State& state, const std::function<QString()>& picture)
{
    QFile file(picture());
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no picture");
        return;
    }
    const QByteArray png = file.readAll();
    QByteArray data;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(png.constData() + at);
        const qsizetype length = qsizetype(bytes[0]) << 24 | qsizetype(bytes[1]) << 16 | qsizetype(bytes[2]) << 8 | bytes[3];
        if (png.mid(at + 4, 4) == "IDAT")
            data += png.mid(at + 8, length);
        at += 12 + length;
    }
    std::vector<unsigned char> out(std::size_t { 256 } << 10);
    for (auto _ : state) {
        inflate_state inflater {};
        isal_inflate_init(&inflater);
        inflater.crc_flag = ISAL_ZLIB;
        inflater.next_in = reinterpret_cast<unsigned char*>(data.data());
        inflater.avail_in = static_cast<std::uint32_t>(data.size());
        while (inflater.block_state != ISAL_BLOCK_FINISH) {
            inflater.next_out = out.data();
            inflater.avail_out = static_cast<std::uint32_t>(out.size());
            if (isal_inflate(&inflater) < 0)
                break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["compressed_MiB"] = static_cast<double>(data.size()) / 1048576.0;
}

// The scene on plain Qt: a white background, the picture stretched smoothly, a dashed black
// outline, all straight into the target.
void PaintPlainScene(QImage& target, const QRectF& square, const QImage& picture)
{
    QPainter painter(&target);
    painter.fillRect(target.rect(), Qt::white);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(square, picture);
    QPen pen(Qt::black, 1.0);
    pen.setDashPattern({ 3, 1 });
    painter.setPen(pen);
    painter.drawRect(square);
    painter.end();
    benchmark::DoNotOptimize(target.constBits());
}

// The same scene as the least plain Qt needs for it paints it, with the picture read as its format
// allows: of a BMP only the pixels sampled, a JPEG decoded at the size it is drawn, a PNG down to
// the last row in view.
void PaintFloor(benchmark::State& state, ViewSize viewSize, Format format, QSize pictureSize, float scale)
{
    const QString path = CachedPicture(format, pictureSize);
    QImage target(viewSize.width, viewSize.height, QImage::Format_ARGB32_Premultiplied);
    const QRectF square(kX, kY, 100.0 * scale, 100.0 * scale);
    const QSize drawn = square.size().toSize().boundedTo(pictureSize);
    const int lastRow = static_cast<int>(std::ceil((viewSize.height - kY) / square.height() * pictureSize.height()));
    SampledBmp bmp(path);
    const double cpuBefore = ProgramCpuSeconds();
    for (auto _ : state) {
        QImage picture;
        if (format == Format::Bmp) {
            PaintPlainScene(target, square, bmp.Read(square, QSize(viewSize.width, viewSize.height)));
            continue;
        }
        if (format == Format::Jpeg) {
            QImageReader reader(path);
            reader.setScaledSize(drawn);
            picture = reader.read();
        } else {
            picture = DecodePngDownTo(path, lastRow);
        }
        PaintPlainScene(target, square, picture);
    }
    state.counters["cpu_ms_every_process"] = benchmark::Counter((ProgramCpuSeconds() - cpuBefore) * 1000.0, benchmark::Counter::kAvgIterations);
}

// The same scene with the picture decoded once, before the first paint, in the painter's own
// format: what the painter alone spends on these pixels, whatever a program does to read them.
void PaintDecoded(benchmark::State& state, ViewSize viewSize, Format format, QSize pictureSize, float scale)
{
    const QImage picture = QImage(CachedPicture(format, pictureSize)).convertToFormat(QImage::Format_RGB32);
    QImage target(viewSize.width, viewSize.height, QImage::Format_ARGB32_Premultiplied);
    const QRectF square(kX, kY, 100.0 * scale, 100.0 * scale);
    for (auto _ : state)
        PaintPlainScene(target, square, picture);
}

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * (values.size() - 1))];
}

// A paced drag: the first trackbar through all its positions, one step each time the last one
// has been painted, as a hand drags it. Times each step, and counts the processor time of every
// process of the program per step.
void DragStream(benchmark::State& state, Format format, QSize size, int item)
{
    UsePicture(format, size);
    UseViewSize(kStartupView);
    Form1->ComboBox1->SetItemIndex(item);
    Form1->ComboBox1Change(Form1->ComboBox1);
    TTrackBar* trackBar = Form1->TrackBar1;
    std::vector<double> steps;
    const double cpuBefore = ProgramCpuSeconds();
    for (auto _ : state) {
        for (int position = trackBar->Min(); position <= trackBar->Max(); ++position) {
            QElapsedTimer timer;
            timer.start();
            trackBar->SetPosition(position);
            QCoreApplication::processEvents();
            steps.push_back(timer.nsecsElapsed() / 1e6);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(steps.size()));
    state.counters["step_ms_median"] = Percentile(steps, 0.5);
    state.counters["step_ms_p90"] = Percentile(steps, 0.9);
    state.counters["cpu_ms_per_step"] = (ProgramCpuSeconds() - cpuBefore) * 1000.0 / static_cast<double>(steps.size());
}

// The same drag on plain Qt: at each step the picture read whole with QImageReader and the scene
// painted straight into a window's worth of pixels.
void PlainDragStream(benchmark::State& state, Format format, QSize size, float scale)
{
    const QString path = CachedPicture(format, size);
    Warm(path);
    QImage target(kStartupView.width, kStartupView.height, QImage::Format_ARGB32_Premultiplied);
    std::size_t steps = 0;
    const double cpuBefore = ProgramCpuSeconds();
    for (auto _ : state) {
        for (int position = -250; position <= 250; ++position) {
            const QImage picture = QImageReader(path).read();
            PaintPlainScene(target, QRectF(position, kY, 100.0 * scale, 100.0 * scale), picture);
            ++steps;
        }
    }
    state.counters["cpu_ms_per_step"] = (ProgramCpuSeconds() - cpuBefore) * 1000.0 / static_cast<double>(steps);
}

long ReadStatusKilobytes(const char* field, pid_t process = ::getpid())
{
    QFile status(QString("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(static_cast<int>(std::strlen(field))).trimmed().split(' ').first().toLong();
    return -1;
}

// Resident memory that one paint of the picture at scale 3 takes above what the program holds at
// rest, the first paint after another picture (so nothing of it is kept yet), in all its
// processes: each one's peak above its rest, summed (the pixels that the reader hands over count
// in both, as both have them mapped). And what the graphics layer counted as held for the picture.
// Every process's resident memory now, in KiB, with its peak reset to it.
QList<QPair<pid_t, long>> RestingMemory()
{
    QList<QPair<pid_t, long>> resting;
    for (const pid_t process : ProgramProcesses()) {
        // Writing 5 resets the peak to the current resident size.
        const int clear = ::open(QString("/proc/%1/clear_refs").arg(process).toLocal8Bit().constData(), O_WRONLY);
        if (clear >= 0) {
            [[maybe_unused]] const auto written = ::write(clear, "5", 1);
            ::close(clear);
        }
        resting.append({ process, ReadStatusKilobytes("VmRSS:", process) });
    }
    return resting;
}

// How far the processes' peaks rose above their resting memory, summed, in KiB.
long PeakAboveRest(const QList<QPair<pid_t, long>>& resting)
{
    long above = 0;
    for (const auto& [process, rest] : resting)
        above += std::max(0L, ReadStatusKilobytes("VmHWM:", process) - rest);
    return above;
}

void PeakMemory(benchmark::State& state, Format format, int side)
{
    const QSize size(side, side);
    CachedPicture(format, size);
    UseViewSize(kStartupView);
    SetView(kX, kY, 3.0f);
    QImage target(kStartupView.width, kStartupView.height, QImage::Format_ARGB32_Premultiplied);
    long aboveResting = 0;
    long long held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        UsePicture(Format::Bmp, { 100, 100 });
        View()->Handle()->render(&target);
        UsePicture(format, size);
        const QList<QPair<pid_t, long>> resting = RestingMemory();
        gdiplus::ResetPictureBytesHeldPeak();
        const long long heldBefore = gdiplus::PictureBytesHeldPeak();
        state.ResumeTiming();
        View()->Handle()->render(&target);
        aboveResting = std::max(aboveResting, PeakAboveRest(resting));
        held = std::max(held, gdiplus::PictureBytesHeldPeak() - heldBefore);
        // A picture not drawn holds nothing: say why, as the readout does, rather than measure it.
        if (!ShownElseSkipped(state, target, 3.0f))
            break;
    }
    state.counters["peak_above_rest_MiB"] = aboveResting / 1024.0;
    state.counters["held_MiB"] = static_cast<double>(held) / 1048576.0;
    state.counters["file_MiB"] = QFileInfo(CachedPicture(format, size)).size() / 1048576.0;
}

// 10,000 paints with changing offsets and scales after a warm-up of 1,000: how much the resident
// memory grew over them.
void Soak(benchmark::State& state)
{
    UsePicture(Format::Bmp, { 300, 300 });
    UseViewSize(kStartupView);
    QImage target(kStartupView.width, kStartupView.height, QImage::Format_ARGB32_Premultiplied);
    const float scales[] = { 0.2f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f };
    const auto paint = [&](int i) {
        SetView(float(i % 501 - 250), float((i * 7) % 301 - 150), scales[i % 7]);
        View()->Handle()->render(&target);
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

// Files that claim far more than they hold, or hold far more than their size says: a paint of any
// of them is to cost what a bad file costs, or what inflating its data costs.
enum class Hostile { HugeChunk, JpegHeader, Zeros, GreyZeros };

QByteArray Encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QString HostilePicture(Hostile kind)
{
    const QString folder = QCoreApplication::applicationDirPath() + "/pictures";
    QDir().mkpath(folder);
    static constexpr const char* kNames[] = { "huge-chunk.png", "huge-jpeg-header.jpg", "zeros-30000x30000.png",
        "grey-zeros-30000x30000.png" };
    const QString path = folder + "/" + kNames[static_cast<int>(kind)];
    if (QFileInfo::exists(path))
        return path;
    std::fprintf(stderr, "making %s\n", qPrintable(path));
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(qRgb(90, 140, 200));
    QByteArray bytes;
    if (kind == Hostile::HugeChunk) {
        // The signature and header of a small PNG, then a text chunk that claims a gigabyte and ends
        // after its keyword: 57 bytes.
        bytes = Encoded(small, "PNG").left(33);
        bytes += QByteArray::fromHex("40000000") + "tEXtComment" + '\0' + "zzzzzzzz";
    } else if (kind == Hostile::JpegHeader) {
        // A small JPEG's headers claiming 65535 x 65535 pixels, cut after its scan header.
        bytes = Encoded(small, "JPEG");
        const qsizetype frame = bytes.indexOf("\xFF\xC0");
        const qsizetype scan = bytes.indexOf("\xFF\xDA");
        for (const qsizetype at : { frame + 5, frame + 7 }) {
            bytes[at] = char(0xFF);
            bytes[at + 1] = char(0xFF);
        }
        const int scanLength = (static_cast<unsigned char>(bytes[scan + 2]) << 8) | static_cast<unsigned char>(bytes[scan + 3]);
        bytes = bytes.left(scan + 2 + scanLength);
    } else {
        const QString written = path + ".new";
        const encoded::PngKind pngKind = kind == Hostile::GreyZeros ? encoded::PngKind::Gray8 : encoded::PngKind::Rgb8;
        if (!encoded::WritePng(written, { pngKind, 30000, 30000, false }, [](int, int) { return 0xFF000000u; })
            || !QFile::rename(written, path))
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return path;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    return path;
}

// One paint of the hostile file in the start-up window at scale 1: processor time of every
// process, and the resident memory it took above the rest of every process.
void PaintHostile(benchmark::State& state, Hostile kind)
{
    const QString path = HostilePicture(kind);
    UseViewSize(kStartupView);
    SetView(kX, kY, 1.0f);
    QImage target(kStartupView.width, kStartupView.height, QImage::Format_ARGB32_Premultiplied);
    long aboveResting = 0;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        UsePicture(Format::Bmp, { 100, 100 });
        View()->Handle()->render(&target);
        UsePictureAt(path);
        const QList<QPair<pid_t, long>> resting = RestingMemory();
        const double cpuBefore = ProgramCpuSeconds();
        state.ResumeTiming();
        View()->Handle()->render(&target);
        state.PauseTiming();
        cpu += ProgramCpuSeconds() - cpuBefore;
        aboveResting = std::max(aboveResting, PeakAboveRest(resting));
        state.ResumeTiming();
    }
    state.counters["cpu_ms_every_process"] = benchmark::Counter(cpu * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["peak_above_rest_MiB"] = aboveResting / 1024.0;
    state.counters["file_KiB"] = QFileInfo(path).size() / 1024.0;
    QCoreApplication::sendPostedEvents();
    state.SetLabel(View()->Handle()->toolTip().toStdString());
}

std::string CaseName(ViewSize view, Format format, QSize picture, float scale)
{
    char name[128];
    std::snprintf(name, sizeof name, "view %dx%d, %s %dx%d, scale %.1f", view.width, view.height, Name(format),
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
            else if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
                medians[run.run_name.function_name] = run;
    }
    std::map<std::string, Run> medians;
};

void RegisterPair(ViewSize view, Format format, QSize picture, float scale)
{
    const std::string name = CaseName(view, format, picture, scale);
    benchmark::RegisterBenchmark(("stack: " + name).c_str(), PaintWholeStack, view, format, picture, scale)
        ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark(("floor: " + name).c_str(), PaintFloor, view, format, picture, scale)
        ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

double Counter(const benchmark::BenchmarkReporter::Run& run, const char* name)
{
    const auto found = run.counters.find(name);
    return found == run.counters.end() ? 0.0 : static_cast<double>(found->second);
}

} // namespace

int main(int argc, char* argv[])
{
    gdiplus::ServePicturesIfAsked(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    VclRuntime vcl(argc, argv);
    GdiplusStartupInput input;
    ULONG_PTR token = 0;
    GdiplusStartup(&token, &input, nullptr);
    Application->CreateForm(Form1);
    Form1->Show();

    // Each format at each scale with a 12-megapixel photograph in the start-up window.
    for (const Format format : kFormats)
        for (const float scale : kScales)
            RegisterPair(kStartupView, format, kPhoto, scale);
    // BMPs of three sizes on larger screens.
    for (const QSize picture : kBmpSizes)
        for (const ViewSize view : kViewSizes)
            for (const float scale : kScales)
                if (!(view.width == kStartupView.width && picture == kPhoto))
                    RegisterPair(view, Format::Bmp, picture, scale);
    benchmark::RegisterBenchmark("inflater alone: PNG 4000x3000", InflateAlone, [] { return CachedPicture(Format::Png, kPhoto); })
        ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    // 100 megapixels, beside the inflater alone on its data.
    constexpr QSize kHundredMegapixels { 10000, 10000 };
    for (const float scale : kScales)
        benchmark::RegisterBenchmark(("stack: " + CaseName(kStartupView, Format::Png, kHundredMegapixels, scale)).c_str(),
            PaintWholeStack, kStartupView, Format::Png, kHundredMegapixels, scale)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("inflater alone: PNG 10000x10000", InflateAlone, [=] { return CachedPicture(Format::Png, kHundredMegapixels); })
        ->Unit(benchmark::kMillisecond)->Iterations(3);
    for (const auto& [name, kind] : { std::pair { "hostile: PNG claiming a 1-GB text chunk", Hostile::HugeChunk },
             std::pair { "hostile: JPEG header claiming 65535x65535, no data", Hostile::JpegHeader },
             std::pair { "hostile: PNG of zeros, 30000x30000", Hostile::Zeros },
             std::pair { "hostile: grey PNG of zeros, 30000x30000", Hostile::GreyZeros } })
        benchmark::RegisterBenchmark(name, PaintHostile, kind)->Unit(benchmark::kMillisecond)->Iterations(kind == Hostile::Zeros || kind == Hostile::GreyZeros ? 3 : 20);
    benchmark::RegisterBenchmark("inflater alone: PNG of zeros, 30000x30000", InflateAlone, [] { return HostilePicture(Hostile::Zeros); })
        ->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("inflater alone: grey PNG of zeros, 30000x30000", InflateAlone, [] { return HostilePicture(Hostile::GreyZeros); })
        ->Unit(benchmark::kMillisecond)->Iterations(3);
    for (const float scale : kScales)
        benchmark::RegisterBenchmark(("painter alone: " + CaseName(kStartupView, Format::Bmp, kPhoto, scale)).c_str(),
            PaintDecoded, kStartupView, Format::Bmp, kPhoto, scale)
            ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    struct Drag {
        const char* name;
        QSize size;
        int item;
        float scale;
    };
    for (const Drag drag : { Drag { "300x300 BMP at scale 1.0", { 300, 300 }, 2, 1.0f }, Drag { "1000x1000 BMP at scale 3.0", { 1000, 1000 }, 6, 3.0f },
             Drag { "4000x3000 BMP at scale 3.0", kPhoto, 6, 3.0f } }) {
        benchmark::RegisterBenchmark((std::string("drag stream: ") + drag.name).c_str(), DragStream, Format::Bmp, drag.size, drag.item)
            ->Unit(benchmark::kMillisecond)->Iterations(3);
        benchmark::RegisterBenchmark((std::string("drag plain Qt: ") + drag.name).c_str(), PlainDragStream, Format::Bmp, drag.size, drag.scale)
            ->Unit(benchmark::kMillisecond)->Iterations(1);
    }
    for (const Format format : kFormats)
        for (const int side : kMemorySides) {
            char name[96];
            std::snprintf(name, sizeof name, "peak memory: %s %dx%d, scale 3.0", Name(format), side, side);
            benchmark::RegisterBenchmark(name, PeakMemory, format, side)->Iterations(3)->Unit(benchmark::kMillisecond);
        }
    benchmark::RegisterBenchmark("soak: 10,000 paints", Soak)->Iterations(1)->Unit(benchmark::kMillisecond);

    // Warm up caches, allocator and clock before the first measured case.
    UsePicture(Format::Bmp, { 100, 100 });
    {
        QImage target(kStartupView.width, kStartupView.height, QImage::Format_ARGB32_Premultiplied);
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
            std::printf("  %-52s %8.3f ms / %8.3f ms = %5.2f; processor, every process: %8.3f ms / %8.3f ms\n", name.substr(7).c_str(),
                stack.GetAdjustedRealTime(), floor->second.GetAdjustedRealTime(), stack.GetAdjustedRealTime() / floor->second.GetAdjustedRealTime(),
                Counter(stack, "cpu_ms_every_process"), Counter(floor->second, "cpu_ms_every_process"));
    }
    for (const auto& [name, run] : reporter.medians) {
        if (name.rfind("painter alone", 0) == 0)
            std::printf("%s: %.3f ms\n", name.c_str(), run.GetAdjustedRealTime());
        if (name.rfind("drag stream", 0) == 0)
            std::printf("%s: %.3f ms per step (median), %.3f ms (p90), %.3f ms of processor time per step, every process\n",
                name.c_str(), Counter(run, "step_ms_median"), Counter(run, "step_ms_p90"), Counter(run, "cpu_ms_per_step"));
        if (name.rfind("drag plain Qt", 0) == 0)
            std::printf("%s: %.3f ms of processor time per step\n", name.c_str(), Counter(run, "cpu_ms_per_step"));
        if (name.rfind("hostile", 0) == 0)
            std::printf("%s: %.1f ms of processor time a paint, every process; %.1f MiB resident above rest (file %.1f KiB)\n", name.c_str(),
                Counter(run, "cpu_ms_every_process"), Counter(run, "peak_above_rest_MiB"), Counter(run, "file_KiB"));
        if (name.rfind("inflater alone", 0) == 0)
            std::printf("%s: %.1f ms\n", name.c_str(), run.GetAdjustedRealTime());
        if (name.rfind("stack: ", 0) == 0 && name.find("10000x10000") != std::string::npos)
            std::printf("%s: %.1f ms a paint, %.1f ms of processor time, every process\n", name.c_str(), run.GetAdjustedRealTime(),
                Counter(run, "cpu_ms_every_process"));
        if (name.rfind("peak memory", 0) == 0)
            std::printf("%s: %.1f MiB resident above rest (every process), %.1f MiB held for the picture (file %.1f MiB)\n", name.c_str(),
                Counter(run, "peak_above_rest_MiB"), Counter(run, "held_MiB"), Counter(run, "file_MiB"));
    }

    benchmark::Shutdown();
    QFile::remove(PicturePath());
    Application->DestroyComponents();
    Form1 = nullptr;
    GdiplusShutdown(token);
    return 0;
}
