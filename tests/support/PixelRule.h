#pragma once

// The pixel rule: which device pixels the view must show in which colour, for an offset, a scale
// and a device pixel ratio. Images checked against it carry the view's place in its window.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QString>

namespace scene {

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

// The device pixel that an edge at logical place v lands on at ratio d: round(v * d), halves up.
int DeviceEdge(double logical, double ratio);
// The device pixels of a logical rectangle of the window, from its first edges to its last.
QRect DeviceRect(const QRect& logical, double ratio);

// Records in an image where the view lies in its window, in logical pixels.
void SetDeviceOrigin(QImage& image, const QPoint& origin);

} // namespace scene
