#pragma once

#include <QWidget>

// Waits for events rather than for time, so that a check that nothing happened cannot pass or
// fail on a busy machine by how long a wait happened to be.
namespace rounds {

// Returns once every call queued before it has run (an error box is one).
bool AwaitQueuedCalls();

// Returns once the window has gone through a repaint that was asked for after every repaint
// asked for before it: a marker widget of its own, away from what the test counts, is shown and
// painted, and the window paints every widget waiting for it in the same pass.
bool AwaitRepaint(QWidget* window);

} // namespace rounds
