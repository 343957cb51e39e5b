#include "Pictures.h"

#include "rtl/ProgramPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QTest>

namespace pictures {

QString PicturePath()
{
    return QString::fromStdString(ExtractFilePath(ParamStr0())) + "503.bmp";
}

// Written beside its place and then renamed over it, so that another process reading the picture
// sees either the old file or the new one, whole.
void WriteSolid(const QString& path, int width, int height, QColor color)
{
    if (QFileInfo(path).isDir())
        Remove(path);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QSaveFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY2(image.save(&file, QFileInfo(path).suffix().toLatin1().constData(), 100), qPrintable("cannot write " + path));
    QVERIFY(file.commit());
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
