#include "ViewScene.h"

#include "Unit1.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace scene {

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

// Position of an outline pixel in the clockwise walk from the top-left corner, or -1.
long long OutlineIndex(const Expectation& e, int x, int y)
{
    const long long left = e.x, top = e.y, right = e.x + e.width, bottom = e.y + e.height, w = e.width, h = e.height;
    if (w == 0 && h == 0)
        return x == left && y == top ? 0 : -1;
    if (y == top && x >= left && x < right)
        return x - left;
    if (x == right && y >= top && y < bottom)
        return w + (y - top);
    if (y == bottom && x > left && x <= right)
        return w + h + (right - x);
    if (x == left && y > top && y <= bottom)
        return 2 * w + h + (bottom - y);
    return -1;
}

void FillDevice(QImage& image, const QRect& logical, int ratio, QRgb color)
{
    const QRect device = QRect(logical.x() * ratio, logical.y() * ratio, logical.width() * ratio, logical.height() * ratio) & image.rect();
    for (int y = device.top(); y <= device.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(row + device.left(), row + device.right() + 1, color);
    }
}

} // namespace

TMyPanel* FindView(TForm1* form)
{
    for (int i = 0; i < form->ComponentCount(); ++i)
        if (auto* view = dynamic_cast<TMyPanel*>(form->Components(i)))
            return view;
    return nullptr;
}

QImage RenderView(TMyPanel* view)
{
    QImage image;
    RenderViewInto(view, image);
    return image;
}

void RenderViewInto(TMyPanel* view, QImage& image)
{
    QWidget* widget = view->Handle();
    const qreal ratio = widget->devicePixelRatioF();
    const QSize size = widget->size() * ratio;
    if (image.size() != size || image.format() != QImage::Format_ARGB32_Premultiplied) {
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
    }
    // Magenta is never drawn: any pixel the view leaves unpainted shows.
    image.fill(Qt::magenta);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
}

Expectation ForView(float x, float y, float scale, QRgb pictureColor)
{
    Expectation e;
    e.x = static_cast<int>(std::lround(x));
    e.y = static_cast<int>(std::lround(y));
    e.width = e.height = static_cast<int>(std::lround(100.0f * scale));
    e.pictureColor = pictureColor;
    return e;
}

QRgb ExpectedPixel(const Expectation& e, int deviceX, int deviceY)
{
    const int x = deviceX / e.devicePixelRatio;
    const int y = deviceY / e.devicePixelRatio;
    const long long index = OutlineIndex(e, x, y);
    if (index >= 0 && index % 4 < 3)
        return kBlack;
    if (e.picture && x >= e.x && x < e.x + e.width && y >= e.y && y < e.y + e.height)
        return e.pictureColor;
    return kWhite;
}

QImage ExpectedImage(const QImage& rendered, const Expectation& e)
{
    // Every expected colour is opaque, so it reads the same premultiplied or not.
    QImage image(rendered.size(), rendered.format());
    image.fill(kWhite);
    const int ratio = e.devicePixelRatio;
    if (e.picture)
        FillDevice(image, QRect(e.x, e.y, e.width, e.height), ratio, e.pictureColor);
    const QRect visible(0, 0, image.width() / ratio, image.height() / ratio);
    const auto paintOutline = [&](int x, int y) {
        if (visible.contains(x, y) && OutlineIndex(e, x, y) >= 0)
            FillDevice(image, QRect(x, y, 1, 1), ratio, ExpectedPixel(e, x * ratio, y * ratio));
    };
    const int right = e.x + e.width;
    const int bottom = e.y + e.height;
    for (int x = std::max(e.x, -1); x <= std::min(right, visible.right() + 1); ++x) {
        paintOutline(x, e.y);
        paintOutline(x, bottom);
    }
    for (int y = std::max(e.y, -1); y <= std::min(bottom, visible.bottom() + 1); ++y) {
        paintOutline(e.x, y);
        paintOutline(right, y);
    }
    return image;
}

QString Compare(const QImage& rendered, const Expectation& expected)
{
    const QImage image = rendered.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb want = ExpectedPixel(expected, x, y);
            if (row[x] != want)
                return QString("pixel (%1, %2) is #%3, expected #%4")
                    .arg(x)
                    .arg(y)
                    .arg(row[x], 8, 16, QChar('0'))
                    .arg(want, 8, 16, QChar('0'));
        }
    }
    return {};
}

QString CompareQuickly(const QImage& rendered, const Expectation& expected)
{
    if (rendered == ExpectedImage(rendered, expected))
        return {};
    const QString difference = Compare(rendered, expected);
    return difference.isEmpty() ? QString("the whole-image expectation disagrees with the pixel rule") : difference;
}

} // namespace scene
