#include "gdiplus/PictureFile.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace gdiplus {

Status ReadPictureFile(const String& path, QImage& picture)
{
    const QString name = QString::fromStdString(path);
    const QFileInfo info(name);
    if (!info.exists() || !info.isFile())
        return FileNotFound;

    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return FileNotFound;
    QImageReader reader(&file);
    QImage image = reader.read();
    if (image.isNull())
        return UnknownImageFormat;

    // The two formats that the raster painter draws without converting first.
    picture = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return picture.isNull() ? OutOfMemory : Ok;
}

} // namespace gdiplus
