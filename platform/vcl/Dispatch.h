#pragma once

#include <functional>

// Runs a handler of the program for one message. An error that escapes it is reported by the
// application's standard exception handling, and the message loop goes on.
void DispatchSafely(const std::function<void()>& handler);

// Marks a control's paint in progress for as long as it lives. An error reported meanwhile is
// shown once the paint has finished: a box that ran its own loop inside a paint would paint again
// into the painter that is still active.
class PaintInProgress {
public:
    PaintInProgress() { ++s_depth; }
    ~PaintInProgress() { --s_depth; }
    PaintInProgress(const PaintInProgress&) = delete;
    PaintInProgress& operator=(const PaintInProgress&) = delete;

    static bool Any() { return s_depth > 0; }

private:
    static inline int s_depth = 0;
};
