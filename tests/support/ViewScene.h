#pragma once

#include <QImage>
#include <QPoint>
#include <QRgb>
#include <QString>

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

// Where a rendered image's origin lies on its device, in logical pixels: the view's place in its
// window for RenderView's images, (0, 0) for any other.
QPoint DeviceOrigin(const QImage& rendered);

// What the view must show for offsets (x, y) and scale s: the picture in the page square from
// (x, y) to (x + 100s, y + 100s), the dashed outline (dash 3, gap 1, walked clockwise from the
// top-left corner) along its edges, and white everywhere else. Sizes are in logical pixels. On the
// device, at ratio d, every edge at logical place v (counted from the device's origin) lands on
// device pixel round(v * d), halves up; the picture fills the device pixels between its edges,
// each line of the outline is max(1, round(d)) device pixels wide from its edge, and the dash
// boundaries lie at round(t * d) along the walk, for t = 3, 4, 7, 8 ...
struct Expectation {
    int x { 0 };
    int y { 0 };
    int width { 100 };         // 100 * s, in pixels
    int height { 100 };
    bool picture { true };
    QRgb pictureColor { 0 };
};

Expectation ForView(float x, float y, float scale, QRgb pictureColor);

// The whole picture that the view must show, at the rendered image's size and format.
QImage ExpectedImage(const QImage& rendered, const Expectation& expected);

// Compares every pixel; returns an empty text when all match, else where and what differs.
QString Compare(const QImage& rendered, const Expectation& expected);
// The same verdict from one comparison of whole images, for checking very many scenes.
QString CompareQuickly(const QImage& rendered, const Expectation& expected);

} // namespace scene
