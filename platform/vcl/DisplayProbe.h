#pragma once

// Whether the window system that Qt would start has a display to show windows on.

// One of the requested window systems (the -platform argument or QT_QPA_PLATFORM, a ';'-separated
// list, as Qt takes it) is reachable; with none requested, an X11 or a Wayland display is.
// Platforms other than X11 and Wayland need no display server.
bool DisplayAvailable(int argc, char** argv);
