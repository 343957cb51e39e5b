#include "PictureFile.h"

#include "BmpRowSource.h"
#include "BmpRows.h"
#include "FileSnapshot.h"
#include "JpegRows.h"
#include "MemoryLimit.h"
#include "PngRowSource.h"
#include "ReaderCounters.h"
#include "SnapshotDevice.h"

#include <QImageReader>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace gdiplus {

namespace {

// The decoded picture in the painter's format, in memory the program can map. Converted a few rows
// at a time, so that Qt converts on this thread alone.
std::unique_ptr<RowMemory> InSharedMemory(const QImage& decoded, const struct stat& version)
{
    // The two formats that the raster painter draws without converting first.
    const QImage::Format format = decoded.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    std::unique_ptr<RowMemory> memory = RowMemory::TakeFor(version, decoded.width(), decoded.height(), format);
    if (!memory)
        return nullptr;
    memory->HoldOnly({ { 0, decoded.height() } });
    const int rowsAtOnce = std::max(1, 16384 / std::max(1, decoded.width()));
    for (int y = 0; y < decoded.height(); y += rowsAtOnce) {
        const int rows = std::min(rowsAtOnce, decoded.height() - y);
        const QImage converted = decoded.copy(0, y, decoded.width(), rows).convertToFormat(format);
        if (converted.isNull())
            return nullptr;
        for (int row = 0; row < rows; ++row)
            std::memcpy(memory->Row(y + row), converted.constScanLine(row), static_cast<std::size_t>(decoded.width()) * 4);
    }
    return memory;
}

// The image readers' complaints about damaged or oversized files would otherwise be printed on
// every paint; the status in the image says it once, where it is asked for.
void QuietImageReaders()
{
    static std::once_flag once;
    std::call_once(once, [] { QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false")); });
}

// Whether a picture of this size fits limit bytes decoded, in the painter's 32-bit format.
bool FitsDecoded(const QSize& size, std::uint64_t limit)
{
    if (!size.isValid() || size.isEmpty())
        return true; // the reader finds out for itself
    return std::uint64_t(size.width()) * std::uint64_t(size.height()) * 4 <= limit;
}

// Whether a JPEG's file can hold the data that its size needs: every 8 x 8 block of its first
// component costs at least one bit of coded data (its DC code, however plain the picture), in
// every Huffman-coded JPEG. A few bytes that claim a huge picture are refused before anything is
// decoded, as the picture cut short that they are.
bool JpegFileCanHold(const QSize& size, std::uint64_t fileSize)
{
    const std::uint64_t blocks = std::uint64_t((size.width() + 7) / 8) * std::uint64_t((size.height() + 7) / 8);
    return fileSize >= blocks / 8;
}

reader::Refusal Refused(RefusalKind kind)
{
    reader::Refusal refusal {};
    refusal.kind = kind;
    return refusal;
}

// The sample precision of a JPEG, in bits, from its frame header; 0 where none is found among
// its first segments.
int JpegPrecision(FileSnapshot& file)
{
    std::uint64_t at = 2;
    for (int segment = 0; segment < 64; ++segment) {
        unsigned char marker[5];
        if (!file.ReadAt(at, marker, sizeof marker) || marker[0] != 0xFF)
            return 0;
        const unsigned kind = marker[1];
        // A frame header: baseline, extended, progressive or lossless, of any coding.
        if (kind >= 0xC0 && kind <= 0xCF && kind != 0xC4 && kind != 0xC8 && kind != 0xCC)
            return marker[4];
        at += 2 + ((unsigned(marker[2]) << 8) | marker[3]);
    }
    return 0;
}

// Why a file that no reader could decode was refused.
reader::Refusal WhyUndecoded(const unsigned char* header, std::size_t headerSize, FileSnapshot& file, const QByteArray& format,
    const QSize& size)
{
    if (headerSize >= 2 && header[0] == 'B' && header[1] == 'M')
        return DiagnoseBmp(header, headerSize, file.Size(), DecodedPictureLimit());
    // By its signature: Qt's reader names no format it could not read the header of.
    const bool jpeg = headerSize >= 3 && header[0] == 0xFF && header[1] == 0xD8 && header[2] == 0xFF;
    if (format.isEmpty() && !jpeg)
        return Refused(RefusalKind::NotAPicture);
    if (jpeg) {
        if (const int precision = JpegPrecision(file); precision != 0 && precision != 8) {
            reader::Refusal refusal = Refused(RefusalKind::KindNotRead);
            std::snprintf(refusal.what, sizeof refusal.what, "%d-bit JPEG", precision);
            return refusal;
        }
    }
    return Refused(size.isValid() ? RefusalKind::CutShort : RefusalKind::DamagedHeader);
}

// The same limit for the image reader's own check, which counts in megabytes.
int AllocationLimitMegabytes(std::uint64_t limit)
{
    return static_cast<int>(std::min<std::uint64_t>(limit >> 20, 1 << 30));
}

} // namespace

Status ReadPictureFile(const String& path, Picture& image)
{
    QuietImageReaders();
    auto file = std::make_unique<FileSnapshot>();
    const Status opened = file->Open(path);
    if (opened == UnknownImageFormat && S_ISREG(file->Version().st_mode) && file->Size() == 0)
        image.refusal = Refused(RefusalKind::Empty);
    if (opened != Ok)
        return opened;

    unsigned char header[kBmpHeaderBytes];
    const std::size_t headerSize = static_cast<std::size_t>(std::min<std::uint64_t>(file->Size(), sizeof header));
    if (!file->ReadStart(header, headerSize))
        return file->ReadFailure();
    BmpLayout layout;
    if (FindBmpLayout(header, headerSize, file->Size(), layout)) {
        image.rows = BmpRowSource::Create(std::move(file), layout);
        if (!image.rows)
            return OutOfMemory;
        image.formatName = "bmp";
        return Ok;
    }
    if (!BmpPixelsFitInFile(header, headerSize, file->Size())) {
        image.refusal = DiagnoseBmp(header, headerSize, file->Size(), DecodedPictureLimit());
        return UnknownImageFormat;
    }
    if (PngRowSource::IsPng(header, headerSize)) {
        Status status = Ok;
        QSize described;
        image.rows = PngRowSource::Create(file, status, described);
        if (status == UnknownImageFormat)
            image.refusal = Refused(RefusalKind::DamagedHeader);
        if (status == OutOfMemory) {
            image.refusal = Refused(RefusalKind::TooManyPixels);
            image.refusal.pixels = static_cast<std::int64_t>(described.width()) * described.height();
        }
        if (status != Ok)
            return status;
        if (image.rows) {
            image.formatName = "png";
            return Ok;
        }
    }

    // The size first, from the header alone: a picture too large to hold costs no more than that.
    SnapshotDevice device(*file);
    QImageReader reader(&device);
    const QSize size = reader.size();
    const QByteArray format = reader.format();
    if (device.Failed())
        return file->ReadFailure();
    // A JPEG is decoded at the size it is drawn at, so its own size may well exceed the limit.
    if (format == "jpeg" && size.isValid() && !size.isEmpty()) {
        // Samples of 12 or 16 bits, which the row decoder's library reads on some releases and not
        // on others: told the same way everywhere.
        if (const int precision = JpegPrecision(*file); precision != 0 && precision != 8) {
            image.refusal = Refused(RefusalKind::KindNotRead);
            std::snprintf(image.refusal.what, sizeof image.refusal.what, "%d-bit JPEG", precision);
            return UnknownImageFormat;
        }
        if (!JpegFileCanHold(size, file->Size())) {
            image.refusal = Refused(RefusalKind::CutShort);
            image.refusal.present = static_cast<std::int64_t>(file->Size());
            return UnknownImageFormat;
        }
        image.deferredJpegSize = size;
        image.formatName = "jpeg";
        image.deferredJpegFile = std::move(file);
        return Ok;
    }
    const std::uint64_t limit = DecodedPictureLimit();
    if (!FitsDecoded(size, limit)) {
        image.refusal = Refused(RefusalKind::TooManyPixels);
        image.refusal.pixels = static_cast<std::int64_t>(size.width()) * size.height();
        return OutOfMemory;
    }
    reader.setAllocationLimit(AllocationLimitMegabytes(limit));
    const QImage decoded = reader.read();
    if (device.Failed())
        return file->ReadFailure();
    if (decoded.isNull()) {
        image.refusal = WhyUndecoded(header, headerSize, *file, format, size);
        return UnknownImageFormat;
    }
    if (!file->Unchanged())
        return file->ReadFailure();
    image.whole = InSharedMemory(decoded, file->Version());
    image.formatName = format.toStdString();
    return image.whole ? Ok : OutOfMemory;
}

std::unique_ptr<RowMemory> DecodeDeferredJpeg(const Picture& image, const QSize& size, const StretchPlace& place, Status& status,
    QSizeF& extent)
{
    status = UnknownImageFormat;
    if (!image.deferredJpegFile || !image.deferredJpegSize.isValid())
        return {};
    FileSnapshot& file = *image.deferredJpegFile;
    return DecodeJpegRows(file, size, place, status, extent);
}

} // namespace gdiplus
