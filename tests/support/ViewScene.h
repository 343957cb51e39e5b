#pragma once

#include "PixelRule.h"

#include <QImage>

class TForm1;
class TMyPanel;

namespace scene {

// The view that the main window created for itself.
TMyPanel* FindView(TForm1* form);

// Builds the main window as the program does, into Form1, and returns its view.
TMyPanel* OpenMainWindow();
// Destroys the main window and everything else the application owns.
void CloseMainWindow();

// Paints the view off-screen, as its window would show it, at its device pixel ratio: device pixels
// are counted from the window's origin, as on the screen, and the image holds the view's own
// device pixels. The image records where the view lies in its window (see DeviceOrigin).
QImage RenderView(TMyPanel* view);
// The same into an image of the view's size that the caller keeps from one paint to the next.
void RenderViewInto(TMyPanel* view, QImage& image);

} // namespace scene
