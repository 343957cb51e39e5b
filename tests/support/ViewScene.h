#pragma once

#include <QImage>
#include <QRgb>
#include <QString>

class TForm1;
class TMyPanel;

namespace scene {

// The view that the main window created for itself.
TMyPanel* FindView(TForm1* form);

// Paints the view off-screen, as its window would show it, at its device pixel ratio.
QImage RenderView(TMyPanel* view);
// The same into an image of the view's size that the caller keeps from one paint to the next.
void RenderViewInto(TMyPanel* view, QImage& image);

// What the view must show for offsets (x, y) and scale s: the picture in columns x .. x+100s-1
// and rows y .. y+100s-1, the dashed outline (dash 3, gap 1, walked clockwise from the top-left
// corner) on columns x and x+100s and rows y and y+100s, and white everywhere else. Sizes are in
// logical pixels; each covers devicePixelRatio squared device pixels.
struct Expectation {
    int x { 0 };
    int y { 0 };
    int width { 100 };         // 100 * s, in pixels
    int height { 100 };
    bool picture { true };
    QRgb pictureColor { 0 };
    int devicePixelRatio { 1 };
};

Expectation ForView(float x, float y, float scale, QRgb pictureColor);

QRgb ExpectedPixel(const Expectation& expected, int deviceX, int deviceY);

// The whole picture that the view must show, at the rendered image's size and format.
QImage ExpectedImage(const QImage& rendered, const Expectation& expected);

// Compares every pixel; returns an empty text when all match, else where and what differs.
QString Compare(const QImage& rendered, const Expectation& expected);
// The same verdict from one comparison of whole images, for checking very many scenes.
QString CompareQuickly(const QImage& rendered, const Expectation& expected);

} // namespace scene
