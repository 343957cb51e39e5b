#pragma once

// The frame that a window manager puts around a top-level window, known before the window is
// first shown. Private to the library.

#include <QMargins>

class QWidget;

// Whether the windows live on a Wayland compositor, which places them itself and may leave their
// frames to them.
bool OnWayland();

// Asks the window manager, where it can tell, how wide the frame of this window will be: under X11
// the window manager answers a _NET_REQUEST_FRAME_EXTENTS for a window it has not framed yet. The
// question goes out at once and the answer is awaited only by ExpectedFrameMargins, so that the
// window can be built meanwhile. Makes the native window.
void AskForFrameMargins(QWidget* window);

// The answer to AskForFrameMargins, awaited for a moment if it has not come yet. Elsewhere, or
// without an answer, the frame that Qt knows of (none before the first showing).
QMargins ExpectedFrameMargins(QWidget* window);
