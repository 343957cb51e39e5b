/*
 * Names the application after its executable, then takes the desktop file name and the window icon
 * from embedded resources. A manifest that does not open, or an icon that comes back null, leaves
 * its setting untouched.
 */
#include "ProgramResources.h"

#include "IconFile.h"

#include "rtl/ProgramPath.h"

#include <QApplication>
#include <QFile>
#include <QIcon>

void ApplyProgramResources()
{
    QCoreApplication::setApplicationName(QString::fromStdString(ExtractFileBaseName(ParamStr0())));

    QFile manifest(":/application/MANIFEST");
    if (manifest.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (const QByteArray& line : manifest.readAll().split('\n')) {
            const QByteArray entry = line.trimmed();
            if (entry.isEmpty() || entry.startsWith('#'))
                continue;
            const qsizetype equals = entry.indexOf('=');
            // Splits at the first equals sign, so the value may contain others.
            if (equals > 0 && entry.left(equals).trimmed() == "desktop-file-name")
                QGuiApplication::setDesktopFileName(QString::fromUtf8(entry.mid(equals + 1).trimmed()));
        }
    }
    // Each size is decoded when the desktop first asks for it.
    if (const QIcon icon = IconFromFile(":/application/MAINICON"); !icon.isNull())
        QApplication::setWindowIcon(icon);
}
