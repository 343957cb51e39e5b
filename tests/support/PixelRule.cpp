#include "PixelRule.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace scene {

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;
const QString kOriginKey = QStringLiteral("worldpage-device-origin");

// The expectation on one rendered image's device pixels, all counted in the image itself.
struct DeviceLayout {
    double ratio;
    int lineWidth;
    // The picture's edges: it fills [left, right) x [top, bottom).
    int left, top, right, bottom;

    DeviceLayout(const QImage& rendered, const Expectation& e)
        : ratio(rendered.devicePixelRatio())
        , lineWidth(std::max(1, DeviceEdge(1, ratio)))
    {
        const QPoint origin = DeviceOrigin(rendered);
        const int imageLeft = DeviceEdge(origin.x(), ratio), imageTop = DeviceEdge(origin.y(), ratio);
        left = DeviceEdge(origin.x() + e.x, ratio) - imageLeft;
        right = DeviceEdge(origin.x() + e.x + e.width, ratio) - imageLeft;
        top = DeviceEdge(origin.y() + e.y, ratio) - imageTop;
        bottom = DeviceEdge(origin.y() + e.y + e.height, ratio) - imageTop;
    }

    // Whether the walk's distance lies in a dash: dash k covers [round(4k d), round((4k + 3) d)).
    bool InDash(long long distance) const
    {
        const long long k = static_cast<long long>(std::floor(distance / (4 * ratio)));
        for (long long dash = k - 1; dash <= k + 1; ++dash)
            if (DeviceEdge(4.0 * dash, ratio) <= distance && distance < DeviceEdge(4.0 * dash + 3, ratio))
                return true;
        return false;
    }

    // Whether the pixel belongs to the outline, and then whether a dash covers it.
    std::optional<bool> Outline(int x, int y) const
    {
        const int w = lineWidth;
        const long long width = right - left, height = bottom - top;
        const auto within = [](long long v, long long low, long long end) { return v >= low && v < end; };
        if (width == 0 || height == 0) {
            // A single line, walked from its top-left end.
            if (!within(x, left, right + w) || !within(y, top, bottom + w))
                return std::nullopt;
            return InDash(width == 0 ? y - top : x - left);
        }
        std::optional<bool> result;
        const auto side = [&](bool inside, long long distance) {
            if (inside)
                result = result.value_or(false) || InDash(distance);
        };
        side(within(y, top, top + w) && within(x, left, right), x - left);
        side(within(x, right, right + w) && within(y, top, bottom), width + (y - top));
        side(within(y, bottom, bottom + w) && within(x, left + w, right + w), width + height + (right + w - 1 - x));
        side(within(x, left, left + w) && within(y, top + w, bottom + w), 2 * width + height + (bottom + w - 1 - y));
        return result;
    }

    QRgb Pixel(const Expectation& e, int x, int y) const
    {
        if (Outline(x, y).value_or(false))
            return kBlack;
        if (e.picture && x >= left && x < right && y >= top && y < bottom)
            return e.pictureColor;
        return kWhite;
    }
};

void Fill(QImage& image, const QRect& rect, QRgb color)
{
    const QRect inside = rect & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(row + inside.left(), row + inside.right() + 1, color);
    }
}

} // namespace

int DeviceEdge(double logical, double ratio)
{
    return static_cast<int>(std::floor(logical * ratio + 0.5));
}

QRect DeviceRect(const QRect& logical, double ratio)
{
    const QPoint first(DeviceEdge(logical.x(), ratio), DeviceEdge(logical.y(), ratio));
    const QPoint end(DeviceEdge(logical.x() + logical.width(), ratio), DeviceEdge(logical.y() + logical.height(), ratio));
    return QRect(first, QSize(end.x() - first.x(), end.y() - first.y()));
}

void SetDeviceOrigin(QImage& image, const QPoint& origin)
{
    image.setText(kOriginKey, QString("%1,%2").arg(origin.x()).arg(origin.y()));
}

QPoint DeviceOrigin(const QImage& rendered)
{
    const QStringList place = rendered.text(kOriginKey).split(',');
    return place.size() == 2 ? QPoint(place[0].toInt(), place[1].toInt()) : QPoint();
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

QImage ExpectedImage(const QImage& rendered, const Expectation& e)
{
    // Every expected colour is opaque, so it reads the same premultiplied or not.
    QImage image(rendered.size(), rendered.format());
    image.setDevicePixelRatio(rendered.devicePixelRatio());
    image.fill(kWhite);
    const DeviceLayout layout(rendered, e);
    if (e.picture)
        Fill(image, QRect(QPoint(layout.left, layout.top), QPoint(layout.right - 1, layout.bottom - 1)), e.pictureColor);
    // Only the pixels near the edges can belong to the outline.
    const int w = layout.lineWidth;
    const QRect bounds = image.rect();
    const auto visit = [&](const QRect& band) {
        const QRect inside = band & bounds;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                if (layout.Outline(x, y).value_or(false))
                    image.setPixel(x, y, kBlack);
    };
    const QRect box(QPoint(layout.left, layout.top), QPoint(layout.right + w - 1, layout.bottom + w - 1));
    visit(QRect(box.left(), box.top(), box.width(), w));
    visit(QRect(box.left(), layout.bottom, box.width(), w));
    visit(QRect(box.left(), box.top(), w, box.height()));
    visit(QRect(layout.right, box.top(), w, box.height()));
    return image;
}

QString Compare(const QImage& rendered, const Expectation& expected)
{
    const QImage image = rendered.convertToFormat(QImage::Format_ARGB32);
    const DeviceLayout layout(rendered, expected);
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb want = layout.Pixel(expected, x, y);
            if (row[x] != want)
                return QString("device pixel (%1, %2) is #%3, expected #%4")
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
