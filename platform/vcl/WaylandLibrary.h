#pragma once

#include <wayland-client.h>

// The Wayland client library, loaded only where the program looks at a Wayland compositor: under
// X11 the window never needs it, and a library fewer to load makes its start-up quicker.
class WaylandLibrary {
public:
    wl_display* (*connect)(const char*);
    void (*disconnect)(wl_display*);

    // Loaded on the first call; null when it cannot be, with why in the text given.
    static const WaylandLibrary* Loaded(const char** why = nullptr);
};
