/*
 * Reads a picture file into a GpImage along one of three routes. A BMP whose layout FindBmpLayout
 * accepts gets its rows from a row source that takes over the file snapshot; a JPEG keeps its
 * compressed bytes and full size, for DecodeDeferredJpeg to decode later; whatever else Qt can
 * read is decoded at once. Bytes read here are used only after Unchanged() has confirmed them, and
 * ObjectBusy is the answer otherwise.
 */
#include "gdiplus/PictureFile.h"

#include "gdiplus/BmpRowSource.h"
#include "gdiplus/BmpRows.h"
#include "gdiplus/Diagnostics.h"
#include "gdiplus/FileSnapshot.h"
#include "gdiplus/Objects.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace gdiplus {

namespace {

long long jpegPixelsDecoded = 0;

// Larger files that must be decoded whole are refused instead of being read into memory.
constexpr std::uint64_t kMaxDecodedFileBytes = std::uint64_t { 1 } << 30;

QImage ToPainterFormat(const QImage& decoded)
{
    // The two formats that the raster painter draws without converting first.
    return decoded.convertToFormat(decoded.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

// The whole file, when it is one version of it from the first byte to the last.
Status ReadWhole(const FileSnapshot& file, QByteArray& bytes)
{
    // Exactly 1073741824 bytes still pass; one more is refused before the buffer is allocated.
    if (file.Size() > kMaxDecodedFileBytes)
        return OutOfMemory;
    bytes.resize(static_cast<qsizetype>(file.Size()));
    if (!file.ReadAt(0, bytes.data(), static_cast<std::size_t>(bytes.size())) || !file.Unchanged())
        return ObjectBusy;
    return Ok;
}

} // namespace

Status ReadPictureFile(const String& path, GpImage& image)
{
    auto file = std::make_unique<FileSnapshot>();
    const Status opened = file->Open(path);
    if (opened != Ok)
        return opened;

    unsigned char header[kBmpHeaderBytes];
    const std::size_t headerSize = static_cast<std::size_t>(std::min<std::uint64_t>(file->Size(), sizeof header));
    if (!file->ReadAt(0, header, headerSize) || !file->Unchanged())
        return ObjectBusy;
    BmpLayout layout;
    if (FindBmpLayout(header, headerSize, file->Size(), layout)) {
        // The snapshot moves away only on this route, which returns either way; the code below
        // still needs it.
        image.rows = BmpRowSource::Create(std::move(file), layout);
        if (!image.rows)
            return OutOfMemory;
        image.pixels = image.rows->Rows();
        image.bottomUp = layout.bottomUp;
        return Ok;
    }

    QByteArray bytes;
    const Status read = ReadWhole(*file, bytes);
    if (read != Ok)
        return read;
    if (!BmpPixelsFitInFile(reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<std::size_t>(bytes.size())))
        return UnknownImageFormat;

    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return GenericError;
    QImageReader reader(&buffer);
    // Only the size is taken from the JPEG here, and image.pixels is left alone. Without a usable
    // size it falls through to the full decode below.
    if (reader.format() == "jpeg" && reader.size().isValid() && !reader.size().isEmpty()) {
        image.deferredJpegSize = reader.size();
        // Closed before the bytes it reads from are moved out.
        buffer.close();
        image.jpegBytes = std::move(bytes);
        return Ok;
    }
    QImage decoded = reader.read();
    if (decoded.isNull())
        return UnknownImageFormat;
    image.pixels = ToPainterFormat(decoded);
    image.bottomUp = false;
    return image.pixels.isNull() ? OutOfMemory : Ok;
}

QImage DecodeDeferredJpeg(const GpImage& image, const QSize& size)
{
    if (image.jpegBytes.isEmpty() || !image.deferredJpegSize.isValid())
        return {};
    QByteArray bytes = image.jpegBytes; // shares the bytes; the buffer only reads them
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer, "jpeg");
    const QSize full = image.deferredJpegSize;
    // Both sides must shrink for a scaled decode: from 4000 by 3000, a request for 800 by 600 is
    // scaled by the reader, while 800 by 3000 is decoded in full.
    if (!size.isEmpty() && size.width() < full.width() && size.height() < full.height())
        reader.setScaledSize(size);
    const QImage decoded = reader.read();
    // A failed decode is a null image of 0 by 0: it adds nothing here and is returned as null.
    jpegPixelsDecoded += static_cast<long long>(decoded.width()) * decoded.height();
    return ToPainterFormat(decoded);
}

long long JpegPixelsDecoded() { return jpegPixelsDecoded; }

} // namespace gdiplus
