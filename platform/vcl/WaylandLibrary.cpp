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

// The requests that the library's header makes inline, made through the loaded library.
wl_registry* WaylandLibrary::Registry(wl_display* display) const
{
    auto* proxy = reinterpret_cast<wl_proxy*>(display);
    return reinterpret_cast<wl_registry*>(
        m_marshalFlags(proxy, WL_DISPLAY_GET_REGISTRY, m_registryInterface, m_version(proxy), 0, nullptr));
}

void WaylandLibrary::Listen(wl_registry* registry, const wl_registry_listener* listener, void* data) const
{
    m_addListener(reinterpret_cast<wl_proxy*>(registry), reinterpret_cast<void (**)(void)>(const_cast<wl_registry_listener*>(listener)), data);
}

void WaylandLibrary::Destroy(wl_registry* registry) const
{
    m_destroy(reinterpret_cast<wl_proxy*>(registry));
}

const WaylandLibrary* WaylandLibrary::Loaded(const char** why)
{
    static const WaylandLibrary* const loaded = []() -> const WaylandLibrary* {
        static WaylandLibrary wayland {};
        // Kept loaded for the life of the process.
        void* const library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* error = dlerror();
            LoadError() = error ? error : "libwayland-client.so.0 cannot be loaded";
            return nullptr;
        }
        if (!FindLibrarySymbol(library, "wl_display_connect", wayland.connect)
            || !FindLibrarySymbol(library, "wl_display_disconnect", wayland.disconnect)
            || !FindLibrarySymbol(library, "wl_display_roundtrip", wayland.roundtrip)
            || !FindLibrarySymbol(library, "wl_proxy_marshal_flags", wayland.m_marshalFlags)
            || !FindLibrarySymbol(library, "wl_proxy_get_version", wayland.m_version)
            || !FindLibrarySymbol(library, "wl_proxy_add_listener", wayland.m_addListener)
            || !FindLibrarySymbol(library, "wl_proxy_destroy", wayland.m_destroy)
            || !FindLibrarySymbol(library, "wl_registry_interface", wayland.m_registryInterface)) {
            LoadError() = "libwayland-client.so.0 lacks a function the program needs";
            dlclose(library);
            return nullptr;
        }
        return &wayland;
    }();
    if (why)
        *why = LoadError().c_str();
    return loaded;
}
