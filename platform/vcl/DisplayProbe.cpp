#include "DisplayProbe.h"

#include "WaylandLibrary.h"

#include "rtl/Translation.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QStringList>

#include <xcb/xcb.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

String PlatformRequested(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return argv[i + 1];
    const char* fromEnvironment = std::getenv("QT_QPA_PLATFORM");
    return fromEnvironment ? fromEnvironment : "";
}

String Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The folders Qt looks in for its platform plugins.
QStringList PlatformPluginFolders()
{
    QStringList folders;
    const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!own.isEmpty())
        folders << own;
    for (const QString& folder : qEnvironmentVariable("QT_PLUGIN_PATH").split(':', Qt::SkipEmptyParts))
        folders << folder + "/platforms";
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms";
    return folders;
}

// The names that the installed platform plugins answer to, read from their metadata: the file
// names do not tell ("wayland" lives in libqwayland-generic.so).
QStringList InstalledPlatforms()
{
    QStringList names;
    for (const QString& folder : PlatformPluginFolders())
        for (const QString& file : QDir(folder).entryList({ "*.so" }, QDir::Files)) {
            const QJsonObject metaData = QPluginLoader(QDir(folder).filePath(file)).metaData().value("MetaData").toObject();
            for (const QJsonValue key : metaData.value("Keys").toArray())
                names << key.toString().toLower();
        }
    names.removeDuplicates();
    names.sort();
    return names;
}

// Why no X server answers at DISPLAY, or empty when one does.
String TryX11()
{
    const String display = Variable("DISPLAY");
    if (display.empty())
        return Tr("Display", "DISPLAY is not set");
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const int error = xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    switch (error) {
    case 0:
        return {};
    case XCB_CONN_CLOSED_PARSE_ERR:
        return Args(Tr("Display", "DISPLAY=%1 is not the name of a display"), { display });
    case XCB_CONN_CLOSED_INVALID_SCREEN:
        return Args(Tr("Display", "the X server of DISPLAY=%1 has no such screen"), { display });
    default:
        return Args(Tr("Display", "cannot connect to the X server of DISPLAY=%1"), { display });
    }
}

// Why no compositor answers at the Wayland socket, or empty when one does.
String TryWayland()
{
    const String named = Variable("WAYLAND_DISPLAY");
    const String socket = named.empty() ? String("wayland-0") : named;
    // A socket named without a full path lies in XDG_RUNTIME_DIR: without it, the library finds none.
    if (socket.front() != '/' && Variable("XDG_RUNTIME_DIR").empty())
        return Args(Tr("Display", "XDG_RUNTIME_DIR is not set, so the Wayland socket %1 cannot be found"), { socket });
    const char* unloadable = nullptr;
    const WaylandLibrary* wayland = WaylandLibrary::Loaded(&unloadable);
    if (!wayland)
        return Args(Tr("Display", "cannot connect to the Wayland socket %1"), { socket }) + " (" + unloadable + ")";
    errno = 0;
    wl_display* display = wayland->connect(socket.c_str());
    if (display) {
        wayland->disconnect(display);
        return {};
    }
    const String why = errno ? String(" (") + std::strerror(errno) + ")" : String();
    return Args(Tr("Display", "cannot connect to the Wayland socket %1"), { socket }) + why;
}

// The file that Qt's own plugin for a platform has, for the platforms tried without being named.
QString UsualPluginFile(const String& platform)
{
    if (platform == "xcb")
        return "libqxcb.so";
    if (platform == "wayland")
        return "libqwayland-generic.so";
    if (platform == "offscreen")
        return "libqoffscreen.so";
    return {};
}

// Whether the platform's usual plugin file is there: found at once, where reading the metadata of
// every plugin takes longer than the rest of start-up's probing.
bool UsualPluginInstalled(const String& platform, const QStringList& folders)
{
    const QString usual = UsualPluginFile(platform);
    if (!usual.isEmpty())
        for (const QString& folder : folders)
            if (QFileInfo::exists(QDir(folder).filePath(usual)))
                return true;
    return false;
}

String Try(const String& platform, const QStringList& folders)
{
    if (!UsualPluginInstalled(platform, folders)) {
        const QStringList installed = InstalledPlatforms();
        if (!installed.contains(QString::fromStdString(platform).toLower()))
            return Args(Tr("Display", "no such platform (installed: %1)"), { installed.join(", ").toStdString() });
    }
    if (platform == "xcb")
        return TryX11();
    if (platform.starts_with("wayland"))
        return TryWayland();
    return {};
}

} // namespace

std::vector<DisplayAttempt> FindDisplay(int argc, char** argv)
{
    const String requested = PlatformRequested(argc, argv);
    std::vector<String> candidates;
    if (requested.empty()) {
        candidates = { "xcb", "wayland" };
        // A Wayland session: also where it sets DISPLAY for XWayland, as GNOME and KDE do.
        if (Variable("XDG_SESSION_TYPE") == "wayland" || !Variable("WAYLAND_DISPLAY").empty())
            std::swap(candidates[0], candidates[1]);
    } else {
        for (const QString& entry : QString::fromStdString(requested).split(';', Qt::SkipEmptyParts))
            candidates.push_back(entry.toStdString());
    }

    const QStringList folders = PlatformPluginFolders();
    std::vector<DisplayAttempt> failed;
    for (const String& candidate : candidates) {
        // Options follow the name after a colon: "xcb:nograb".
        const String platform = candidate.substr(0, candidate.find(':'));
        String reason = Try(platform, folders);
        if (reason.empty()) {
            if (requested.empty())
                qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(candidate));
            return {};
        }
        failed.push_back({ platform, std::move(reason) });
    }
    if (failed.empty())
        failed.push_back({ requested, Tr("Display", "the platform has no name") });
    return failed;
}
