#include "Pictures.h"

#include "rtl/ProgramPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>

namespace pictures {

QString PicturePath()
{
    return QString::fromStdString(ExtractFilePath(ParamStr0())) + "503.bmp";
}

void WriteSolid(const QString& path, int width, int height, QColor color)
{
    Remove(path);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QVERIFY2(image.save(path, nullptr, 100), qPrintable("cannot write " + path));
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    Remove(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

void Remove(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

} // namespace pictures
