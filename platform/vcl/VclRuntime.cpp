#include "vcl/VclRuntime.h"

#include "vcl/Accessibility.h"
#include "vcl/Application.h"
#include "vcl/DisplayProbe.h"
#include "vcl/Font.h"
#include "vcl/ProgramResources.h"
#include "vcl/WindowSystem.h"

#include "rtl/FormatSettings.h"
#include "rtl/ProgramPath.h"

#include <cstdio>
#include <cstdlib>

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
