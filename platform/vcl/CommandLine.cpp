/*
 * Answers the help and version options and refuses arguments the program does not know, while
 * letting Qt's own options through. ReadCommandLine only classifies the arguments;
 * AnswerCommandLine acts on the result and returns to its caller only when the program should run,
 * ending the process otherwise. Arguments quoted in messages go through QuotedArgument first,
 * which limits their length and escapes control bytes.
 */
#include "vcl/CommandLine.h"

#include "rtl/ProgramPath.h"
#include "rtl/Translation.h"

#include <cerrno>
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
    // "--style=fusion" gives "style" with hasValue set; "-style" gives "style" without it, since
    // substr with npos takes the whole rest.
    argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
    const std::size_t equals = argument.find('=');
    hasValue = equals != std::string_view::npos;
    return argument.substr(0, equals);
}

// The length of the UTF-8 sequence that starts at text[at], or 0 where none does.
std::size_t Utf8SequenceLength(const String& text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    // C0 and C1 could only begin overlong forms, and 80 to BF are continuation bytes, so none of
    // them can lead a sequence.
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || text.size() - at < length)
        return 0;
    // Each byte after the lead must have the form 10xxxxxx.
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
            return 0;
    const auto second = static_cast<unsigned char>(text[at + 1]);
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) || (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90))
        return 0;
    return length;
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

// The first argument that asks for something or is refused decides the result; later ones are not
// read.
TCommandLine ReadCommandLine(int argc, char** argv)
{
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (options && argument == "--") {
            options = false;
            continue;
        }
        // After "--" every argument is refused, as are an empty one and a lone "-".
        if (!options || argument.size() < 2 || argument[0] != '-')
            return { TCommandLine::Request::Refuse, Args(Tr("CommandLine", "unexpected argument '%1'"), { QuotedArgument(String(argument)) }) };
        if (argument == "-h" || argument == "--help")
            return { TCommandLine::Request::Help, {} };
        if (argument == "-v" || argument == "--version")
            return { TCommandLine::Request::Version, {} };
        bool hasValue = false;
        const std::string_view name = OptionName(argument, hasValue);
        // The two forms have separate lists: "-style=fusion" is skipped here, but "-platform=xcb"
        // is refused further down because "platform" takes its value only as the next argument.
        if (hasValue ? Among(name, kQtOptionsJoined) : Among(name, kQtOptionsAlone))
            continue;
        if (!hasValue && Among(name, kQtOptionsWithValue)) {
            if (i + 1 >= argc)
                return { TCommandLine::Request::Refuse, Args(Tr("CommandLine", "option '%1' needs a value"), { QuotedArgument(String(argument)) }) };
            // The value is skipped unread, so it may itself begin with a dash.
            ++i;
            continue;
        }
        return { TCommandLine::Request::Refuse, Args(Tr("CommandLine", "unrecognised option '%1'"), { QuotedArgument(String(argument)) }) };
    }
    return {};
}

String QuotedArgument(const String& argument)
{
    // Counts characters and escapes, not bytes: a four-byte character and a "\x1B" each count as
    // one.
    constexpr std::size_t kMostShown = 64;
    String quoted;
    std::size_t shown = 0;
    for (std::size_t i = 0; i < argument.size();) {
        // Tested only while input remains, so exactly 64 characters appear in full and a 65th
        // turns into "...".
        if (shown == kMostShown)
            return quoted + "...";
        const std::size_t length = Utf8SequenceLength(argument, i);
        const auto byte = static_cast<unsigned char>(argument[i]);
        if (length == 0 || (length == 1 && (byte < 0x20 || byte == 0x7f))) {
            // Room for the backslash, the x, two hexadecimal digits and the terminating zero.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            quoted += escaped;
            ++i;
        } else {
            quoted.append(argument, i, length);
            i += length;
        }
        ++shown;
    }
    return quoted;
}

// Returns true only when the text has been written and flushed; after false, errno holds a reason
// that is not zero.
bool WriteAll(std::FILE* stream, const String& text)
{
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    // Kept apart because fflush may change errno.
    const int writeError = errno;
    const bool flushed = std::fflush(stream) == 0;
    if (written && flushed && !std::ferror(stream))
        return true;
    // The stream's error flag may have been set before this call, with no errno from now; EIO then
    // stands as the reason.
    if (errno == 0)
        errno = writeError ? writeError : EIO;
    return false;
}

namespace {

// Writes the answer on standard output and ends the process; as GNU programs do, a write that
// failed is said on standard error.
[[noreturn]] void Answer(const String& program, const String& text)
{
    if (WriteAll(stdout, text))
        std::exit(EXIT_SUCCESS);
    // Saved before the translation and the output below can change it.
    const int error = errno;
    std::fprintf(stderr, "%s: %s: %s\n", program.c_str(), Tr("CommandLine", "write error").c_str(), std::strerror(error));
    std::exit(EXIT_FAILURE);
}

} // namespace

void AnswerCommandLine(int argc, char** argv, const char* version, String (*usage)(const String& program))
{
    const TCommandLine line = ReadCommandLine(argc, argv);
    // argv[0] may be missing or empty, so the messages have a fixed name to fall back on.
    const String program = argc > 0 && argv[0] && argv[0][0] ? ExtractFileName(argv[0]) : String("worldpage");
    switch (line.request) {
    case TCommandLine::Request::Run:
        return;
    case TCommandLine::Request::Help:
        // No break is needed: Answer does not return.
        Answer(program, usage(program));
    case TCommandLine::Request::Version:
        Answer(program, program + " " + version + "\n");
    case TCommandLine::Request::Refuse:
        std::fprintf(stderr, "%s: %s\n%s\n", program.c_str(), line.message.c_str(),
            Args(Tr("CommandLine", "Try '%1 --help' for more information."), { program }).c_str());
        std::exit(2);
    }
}
