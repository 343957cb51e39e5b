#include "vcl/CommandLine.h"

#include "rtl/ProgramPath.h"
#include "rtl/Translation.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// Qt's own options (QGuiApplication, QApplication and the X11 platform), with one dash or two.
constexpr std::string_view kQtOptionsWithValue[] = { "platform", "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "display", "geometry", "name", "title", "visual",
    "style", "stylesheet", "fn", "font", "bg", "background", "fg", "foreground", "btn", "button", "ncols", "im",
    "inputstyle" };
constexpr std::string_view kQtOptionsAlone[] = { "reverse", "widgetcount", "nograb", "dograb", "sync", "cmap" };
// The options that Qt also takes as -name=value.
constexpr std::string_view kQtOptionsJoined[] = { "style", "stylesheet", "qmljsdebugger" };

// The option's name without its dashes, and whether it carries its value after "=".
std::string_view OptionName(std::string_view argument, bool& hasValue)
{
    argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
    const std::size_t equals = argument.find('=');
    hasValue = equals != std::string_view::npos;
    return argument.substr(0, equals);
}

template <std::size_t N>
bool Among(std::string_view name, const std::string_view (&names)[N])
{
    for (const std::string_view known : names)
        if (name == known)
            return true;
    return false;
}

} // namespace

TCommandLine ReadCommandLine(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "-h" || argument == "--help")
            return { TCommandLine::Request::Help, {} };
        if (argument == "-v" || argument == "--version")
            return { TCommandLine::Request::Version, {} };
        if (argument.size() < 2 || argument[0] != '-')
            return { TCommandLine::Request::Refuse, Args(Tr("CommandLine", "unexpected argument '%1'"), { String(argument) }) };
        bool hasValue = false;
        const std::string_view name = OptionName(argument, hasValue);
        if (hasValue ? Among(name, kQtOptionsJoined) : Among(name, kQtOptionsAlone))
            continue;
        if (!hasValue && Among(name, kQtOptionsWithValue)) {
            if (i + 1 >= argc)
                return { TCommandLine::Request::Refuse, Args(Tr("CommandLine", "option '%1' needs a value"), { String(argument) }) };
            ++i;
            continue;
        }
        return { TCommandLine::Request::Refuse, Args(Tr("CommandLine", "unrecognised option '%1'"), { String(argument) }) };
    }
    return {};
}

String UsageText(const String& program)
{
    return Args(Tr("CommandLine",
                    "Usage: %1 [OPTION]...\n"
                    "Shows, live, how a 2D graphics surface converts world coordinates into page coordinates:\n"
                    "two trackbars move a picture, a list scales it, and a dashed outline drawn at the corners\n"
                    "that the surface converted lands exactly on the picture's border.\n"
                    "\n"
                    "The picture is the file 503.bmp in the folder of the executable, in any format that Qt's\n"
                    "image readers read (BMP, PNG, JPEG, GIF, ...), whatever its name says.\n"
                    "\n"
                    "Options:\n"
                    "  -h, --help          show this help and exit\n"
                    "  -v, --version       show the version and exit\n"
                    "Qt's own options work as in any Qt program, among them:\n"
                    "  -platform NAME      the display platform: xcb, wayland, offscreen, ...\n"
                    "  -style NAME         the widget style\n"
                    "\n"
                    "Without a screen, for instance on a server or in a test:\n"
                    "  QT_QPA_PLATFORM=offscreen %1\n"),
        { program });
}

void AnswerCommandLine(int argc, char** argv, const char* version)
{
    const TCommandLine line = ReadCommandLine(argc, argv);
    const String program = argc > 0 && argv[0] && argv[0][0] ? ExtractFileName(argv[0]) : String("worldpage");
    switch (line.request) {
    case TCommandLine::Request::Run:
        return;
    case TCommandLine::Request::Help:
        std::fputs(UsageText(program).c_str(), stdout);
        std::exit(std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE);
    case TCommandLine::Request::Version:
        std::printf("%s %s\n", program.c_str(), version);
        std::exit(std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE);
    case TCommandLine::Request::Refuse:
        std::fprintf(stderr, "%s: %s\n%s\n", program.c_str(), line.message.c_str(),
            Args(Tr("CommandLine", "Try '%1 --help' for more information."), { program }).c_str());
        std::exit(2);
    }
}
