#pragma once

// How the graphics library's values read in a failed comparison: by name, not by number.

#include "gdiplus/Matrix.h"
#include "gdiplus/Status.h"

#include <QTest>

inline char* toString(Status status)
{
    static const char* const names[] = { "Ok", "GenericError", "InvalidParameter", "OutOfMemory", "WrongState",
        "FileNotFound", "UnknownImageFormat", "UnsupportedGdiplusVersion", "GdiplusNotInitialized", "NotImplemented",
        "ObjectBusy", "Aborted", "AccessDenied", "Win32Error" };
    const int index = static_cast<int>(status);
    if (index >= 0 && index < static_cast<int>(std::size(names)))
        return qstrdup(names[index]);
    return QTest::toString(QByteArray("Status ") + QByteArray::number(index));
}

inline char* toString(const Matrix& m)
{
    return qstrdup(QString("[%1 %2; %3 %4; %5 %6]").arg(m.M11).arg(m.M12).arg(m.M21).arg(m.M22).arg(m.DX).arg(m.DY).toUtf8().constData());
}
