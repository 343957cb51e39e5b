#pragma once

#include "rtl/Types.h"

#include <vector>

// Whether the window system that Qt is to start has a display that answers, found out before Qt
// loads its platform plugin, which would abort the process instead of failing.

// What was tried for one window system, and why it failed.
struct DisplayAttempt {
    String platform;
    String reason;
};

// Tries the requested window systems (the -platform argument or QT_QPA_PLATFORM, a ';'-separated
// list, as Qt takes it) in order: X11 by connecting to the server that DISPLAY names, Wayland to
// the socket that WAYLAND_DISPLAY names (or the default wayland-0), any other by its plugin being
// installed. With none requested, X11 and Wayland, the session's own kind first. The first that
// answers is the one Qt will start: with none requested, QT_QPA_PLATFORM is set to it. Returns
// every failed attempt when none answered, and nothing otherwise.
std::vector<DisplayAttempt> FindDisplay(int argc, char** argv);
