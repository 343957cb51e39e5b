#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

// Fixture pictures, put where the view looks for its picture.
namespace pictures {

// The path the view reads its picture from: "503.bmp" beside the running executable.
QString PicturePath();

// Writes a picture of one colour in the format that the name's suffix gives (bmp, png, jpg).
void WriteSolid(const QString& path, int width, int height, QColor color);
void WriteBytes(const QString& path, const QByteArray& bytes);
void Remove(const QString& path);

// The colour of the solid fixture picture: not white, not black, so every pixel tells its story.
inline QColor FixtureColor() { return QColor(200, 40, 40); }

} // namespace pictures
