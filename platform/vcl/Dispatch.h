#pragma once

#include <functional>

// Runs the library's handling of one message from the window system, and so the program's handlers
// for it. An error that escapes is reported by the application's standard exception handling, and
// the message loop goes on.
//
// This is the one net for errors, and it sits where Qt calls into the library (a widget's event, a
// signal, a queued call), not around Qt's delivery of every event: Qt does not let an exception
// pass through its own frames, so an error must be caught before it reaches them.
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
