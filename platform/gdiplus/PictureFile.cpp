#include "gdiplus/PictureFile.h"

#include "gdiplus/BmpRows.h"
#include "gdiplus/Objects.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace gdiplus {

namespace {

// The mapped bytes, without a copy.
QByteArray BytesOf(const MappedFile& file)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(file.Data()), static_cast<qsizetype>(file.Size()));
}

QImage ToPainterFormat(const QImage& decoded)
{
    // The two formats that the raster painter draws without converting first.
    return decoded.convertToFormat(decoded.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

} // namespace

Status ReadPictureFile(const String& path, GpImage& image)
{
    auto file = std::make_unique<MappedFile>();
    const Status opened = file->Open(path);
    if (opened != Ok)
        return opened;

    BmpRows bmp;
    if (FindBmpRows(file->Data(), file->Size(), bmp)) {
        image.pixels = bmp.rows;
        image.bottomUp = bmp.bottomUp;
        image.file = std::move(file);
        return Ok;
    }

    if (!BmpPixelsFitInFile(file->Data(), file->Size()))
        return UnknownImageFormat;

    QBuffer buffer;
    buffer.setData(BytesOf(*file));
    if (!buffer.open(QIODevice::ReadOnly))
        return GenericError;
    QImageReader reader(&buffer);
    if (reader.format() == "jpeg" && reader.size().isValid() && !reader.size().isEmpty()) {
        image.deferredJpegSize = reader.size();
        image.file = std::move(file);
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
    if (!image.file || !image.deferredJpegSize.isValid())
        return {};
    QBuffer buffer;
    buffer.setData(BytesOf(*image.file));
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer, "jpeg");
    const QSize full = image.deferredJpegSize;
    if (!size.isEmpty() && size.width() < full.width() && size.height() < full.height())
        reader.setScaledSize(size);
    return ToPainterFormat(reader.read());
}

} // namespace gdiplus
