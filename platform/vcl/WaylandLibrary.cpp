/*
 * Loads the Wayland client library at the first request and keeps the outcome, good or bad, for
 * later calls. A failure leaves its reason in a static text that callers may point into.
 */
#include "WaylandLibrary.h"

#include "rtl/LibrarySymbol.h"

#include <dlfcn.h>

#include <string>

namespace {

std::string& LoadError()
{
    static std::string error;
    return error;
}

} // namespace

const WaylandLibrary* WaylandLibrary::Loaded(const char** why)
{
    // The static's initializer runs once even when threads call together, so a failed load is not
    // tried again.
    static const WaylandLibrary* const loaded = []() -> const WaylandLibrary* {
        static WaylandLibrary wayland {};
        // Kept loaded for the life of the process.
        void* const library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            // dlerror may return null, which a string cannot be assigned from.
            const char* error = dlerror();
            LoadError() = error ? error : "libwayland-client.so.0 cannot be loaded";
            return nullptr;
        }
        if (!FindLibrarySymbol(library, "wl_display_connect", wayland.connect)
            || !FindLibrarySymbol(library, "wl_display_disconnect", wayland.disconnect)) {
            LoadError() = "libwayland-client.so.0 lacks a function the program needs";
            dlclose(library);
            return nullptr;
        }
        return &wayland;
    }();
    // Empty text after a successful load.
    if (why)
        *why = LoadError().c_str();
    return loaded;
}
