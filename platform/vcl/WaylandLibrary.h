#pragma once

#include <wayland-client.h>

#include <cstdint>

// The Wayland client library, loaded only where the program looks at a Wayland compositor: under
// X11 the window never needs it, and a library fewer to load makes its start-up quicker.
class WaylandLibrary {
public:
    wl_display* (*connect)(const char*);
    void (*disconnect)(wl_display*);
    int (*roundtrip)(wl_display*);

    wl_registry* Registry(wl_display* display) const;
    void Listen(wl_registry* registry, const wl_registry_listener* listener, void* data) const;
    void Destroy(wl_registry* registry) const;

    // Loaded on the first call; null when it cannot be, with why in the text given.
    static const WaylandLibrary* Loaded(const char** why = nullptr);

private:
    wl_proxy* (*m_marshalFlags)(wl_proxy*, std::uint32_t, const wl_interface*, std::uint32_t, std::uint32_t, ...);
    std::uint32_t (*m_version)(wl_proxy*);
    int (*m_addListener)(wl_proxy*, void (**)(void), void*);
    void (*m_destroy)(wl_proxy*);
    const wl_interface* m_registryInterface;
};
