#include "vcl/DisplayProbe.h"

#include "rtl/Types.h"

#include <algorithm>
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

bool IsSet(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && *value;
}

} // namespace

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
