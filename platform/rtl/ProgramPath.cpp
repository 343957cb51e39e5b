#include "rtl/ProgramPath.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace {

// Argument 0, made absolute when the program started; empty when it could not be.
String& ArgumentPath()
{
    static String path;
    return path;
}

std::filesystem::path WorkingFolder()
{
    std::error_code error;
    std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::filesystem::path() : folder;
}

// Where a bare command name was found: the first folder of PATH holding an executable file of
// that name, as the shell that started it looked.
std::filesystem::path FoundThroughPath(const String& name)
{
    const char* path = std::getenv("PATH");
    if (!path)
        return {};
    std::string_view folders(path);
    for (;;) {
        const std::size_t end = folders.find(':');
        const std::string_view folder = folders.substr(0, end);
        // An empty entry stands for the working folder.
        const std::filesystem::path candidate = std::filesystem::path(folder.empty() ? "." : String(folder)) / name;
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string_view::npos)
            return {};
        folders.remove_prefix(end + 1);
    }
}

} // namespace

void RememberProgramArgument(const char* argument)
{
    ArgumentPath().clear();
    if (!argument || !*argument)
        return;
    const String given(argument);
    std::filesystem::path found = given.find('/') != String::npos ? std::filesystem::path(given) : FoundThroughPath(given);
    if (found.empty())
        return;
    if (found.is_relative()) {
        const std::filesystem::path folder = WorkingFolder();
        if (folder.empty())
            return;
        found = folder / found;
    }
    // The real file, as the kernel would name it, through any symbolic links on the way; a name
    // of no file names no folder either.
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(found, error);
    if (!error && std::filesystem::is_regular_file(real, error))
        ArgumentPath() = real.string();
}

String ParamStr0()
{
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && executable.is_absolute())
        return executable.string();
    return ArgumentPath();
}

String ExtractFilePath(const String& path)
{
    const auto separator = path.rfind('/');
    if (separator == String::npos)
        return {};
    return path.substr(0, separator + 1);
}

String ExtractFileName(const String& path)
{
    const auto separator = path.rfind('/');
    if (separator == String::npos)
        return path;
    return path.substr(separator + 1);
}

String ExtractFileBaseName(const String& path)
{
    const String name = ExtractFileName(path);
    return name.substr(0, name.find('.'));
}
