#include "vcl/VclRuntime.h"

#include "Accessibility.h"
#include "vcl/Application.h"
#include "DisplayProbe.h"
#include "FontSetUpAhead.h"
#include "vcl/Font.h"
#include "ProgramResources.h"
#include "StartingRoom.h"
#include "ThreadRoom.h"

#include "rtl/FormatSettings.h"
#include "rtl/ProgramPath.h"
#include "rtl/Translation.h"

#include <QApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

// Says what was tried and why it failed, and ends the process: Qt would abort without a display.
[[noreturn]] void ExitWithoutDisplay(const String& program, const std::vector<DisplayAttempt>& attempts)
{
    std::fprintf(stderr, "%s\n", Args(Tr("Display", "%1: there is no display to show the window on."), { program }).c_str());
    for (const DisplayAttempt& attempt : attempts)
        std::fprintf(stderr, "  %s: %s\n", attempt.platform.c_str(), attempt.reason.c_str());
    std::fprintf(stderr, "%s\n", Tr("Display", "Start it from a desktop session. To run it without a screen, set QT_QPA_PLATFORM=offscreen.").c_str());
    std::exit(EXIT_FAILURE);
}

// The process limit leaves no room for the threads the window needs: says so, and ends the process
// rather than hang in Qt.
[[noreturn]] void ExitWithoutThreads(const String& program)
{
    std::fprintf(stderr, "%s\n", Args(Tr("Display", "%1: cannot start the threads the window needs: this user may run no more processes (ulimit -u)."), { program }).c_str());
    std::exit(EXIT_FAILURE);
}

[[noreturn]] void ExitWithoutDescriptors(const String& program, const DescriptorRoom& room)
{
    std::fprintf(stderr, "%s\n", Args(Tr("Display", "%1: cannot open the files the window needs: this process may have %2 open at once (ulimit -n), and it needs %3 of them free."),
        { program, std::to_string(room.limit), std::to_string(room.needed) }).c_str());
    std::exit(EXIT_FAILURE);
}

[[noreturn]] void ExitWithoutAddressSpace(const String& program, const AddressRoom& room)
{
    const auto megabytes = [](long long bytes) { return std::to_string((bytes + (1ll << 20) - 1) >> 20); };
    std::fprintf(stderr, "%s\n", Args(Tr("Display", "%1: too little memory for the window: this process may use %2 MB of address space (ulimit -v), and the window needs about %3 MB."),
        { program, std::to_string(room.limit >> 20), megabytes(room.needed) }).c_str());
    std::exit(EXIT_FAILURE);
}

} // namespace

VclRuntime::VclRuntime(int& argc, char** argv)
{
    // A desktop program writes to whatever its standard streams were left on; a reader that went
    // away must not end it.
    std::signal(SIGPIPE, SIG_IGN);
    RememberProgramArgument(argc > 0 ? argv[0] : nullptr);
    const String program = argc > 0 && argv[0][0] ? ExtractFileName(argv[0]) : String("worldpage");
    // Before anything opens a descriptor or maps a library of its own.
    if (const DescriptorRoom descriptors = DescriptorsLeaveRoom(); !descriptors.enough)
        ExitWithoutDescriptors(program, descriptors);
    if (const AddressRoom addresses = AddressSpaceLeavesRoom(); !addresses.enough)
        ExitWithoutAddressSpace(program, addresses);
    if (const std::vector<DisplayAttempt> failed = FindDisplay(argc, argv); !failed.empty())
        ExitWithoutDisplay(program, failed);
    if (!ThreadsCanStart())
        ExitWithoutThreads(program);
    // On Wayland the forms draw their own frame: Qt's own frame would offer buttons that the form's
    // border icons leave out.
    qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
    {
        const FontSetUpAhead fonts;
        m_windowSystem = std::make_unique<QApplication>(argc, argv);
    }
    KeepPaintingThreads();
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
