#include "rtl/ProgramPath.h"

#include <filesystem>
#include <system_error>

String ParamStr0()
{
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return executable.string();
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
