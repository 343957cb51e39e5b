#include "vcl/VclRuntime.h"

#include "vcl/Accessibility.h"
#include "vcl/Application.h"
#include "vcl/Dispatch.h"
#include "vcl/Font.h"
#include "vcl/IconFile.h"

#include "rtl/FormatSettings.h"
#include "rtl/ProgramPath.h"

#include <QApplication>
#include <QFile>
#include <QIcon>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Reports an error escaping any event handler in the standard way; the loop goes on.
class WindowSystem : public QApplication {
public:
    WindowSystem(int& argc, char** argv)
        : QApplication(argc, argv)
    {
    }

    bool notify(QObject* receiver, QEvent* event) override
    {
        bool handled = false;
        DispatchSafely([&] { handled = QApplication::notify(receiver, event); });
        return handled;
    }
};

String PlatformRequested(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return argv[i + 1];
    const char* fromEnvironment = std::getenv("QT_QPA_PLATFORM");
    return fromEnvironment ? fromEnvironment : "";
}

bool IsSet(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && *value;
}

// Whether one of the requested window systems (a ';'-separated list, as Qt takes it) is reachable.
// Platforms other than X11 and Wayland need no display server.
bool DisplayAvailable(int argc, char** argv)
{
    const String requested = PlatformRequested(argc, argv);
    if (requested.empty())
        return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
    std::size_t start = 0;
    while (start <= requested.size()) {
        const std::size_t end = std::min(requested.find(';', start), requested.size());
        const String name = requested.substr(start, end - start);
        const String base = name.substr(0, name.find(':'));
        if (base == "xcb" ? IsSet("DISPLAY") : base.starts_with("wayland") ? IsSet("WAYLAND_DISPLAY") : !base.empty())
            return true;
        start = end + 1;
    }
    return false;
}

// The program's own resources: its manifest (key=value lines) and its main icon.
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
            if (equals > 0 && entry.left(equals).trimmed() == "desktop-file-name")
                QGuiApplication::setDesktopFileName(QString::fromUtf8(entry.mid(equals + 1).trimmed()));
        }
    }
    // Each size is decoded when the desktop first asks for it.
    if (const QIcon icon = IconFromFile(":/application/MAINICON"); !icon.isNull())
        QApplication::setWindowIcon(icon);
}

} // namespace

VclRuntime::VclRuntime(int& argc, char** argv)
{
    if (!DisplayAvailable(argc, argv)) {
        const String program = argc > 0 ? ExtractFileName(argv[0]) : String("worldpage");
        std::fprintf(stderr,
            "%s: ウィンドウを表示するディスプレイがありません (DISPLAY も WAYLAND_DISPLAY も設定されていません)。\n"
            "デスクトップのセッションから起動してください。画面なしで動かすには QT_QPA_PLATFORM=offscreen を付けます。\n",
            program.c_str());
        std::exit(EXIT_FAILURE);
    }
    // On Wayland the forms draw their own frame where the compositor draws none: Qt's own frame
    // would offer buttons that the form's border icons leave out.
    qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
    m_windowSystem = std::make_unique<WindowSystem>(argc, argv);
    ApplyProgramResources();
    InstallFontSubstitutions();
    InstallControlAccessibility();
    FormatSettings = TFormatSettings::Create();
    m_application = std::make_unique<TApplication>(nullptr);
    Application = m_application.get();
}

VclRuntime::~VclRuntime()
{
    m_application.reset();
    Application = nullptr;
    m_windowSystem.reset();
}
