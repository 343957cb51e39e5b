#include "gdiplus/PictureFile.h"

#include "gdiplus/BmpRows.h"
#include "gdiplus/Objects.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace gdiplus {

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

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(file->Data()),
        static_cast<qsizetype>(file->Size()));
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return GenericError;
    QImageReader reader(&buffer);
    QImage decoded = reader.read();
    if (decoded.isNull())
        return UnknownImageFormat;
    // The two formats that the raster painter draws without converting first.
    image.pixels = decoded.convertToFormat(decoded.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    image.bottomUp = false;
    return image.pixels.isNull() ? OutOfMemory : Ok;
}

} // namespace gdiplus
