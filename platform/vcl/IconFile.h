#pragma once

// An icon file holding several sizes of one picture, as a QIcon that decodes each size only when
// it is first asked for: a program that starts shows none or few of them. Private to the library.

#include <QIcon>
#include <QString>

// Null when the file cannot be read or holds no picture.
QIcon IconFromFile(const QString& path);

// How many of the pictures of such icons have been decoded, in all.
int IconPicturesDecoded();
