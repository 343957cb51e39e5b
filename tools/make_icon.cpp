// Draws the program's icon, a picture inside a dashed square, at 256, 48, 32, 24 and 16 pixels:
// one .ico file holding the five 32-bit images with alpha, and a PNG for each size.
//
// usage: make_icon OUTPUT_DIRECTORY   (writes worldpage.ico and worldpage-<size>.png)

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <vector>

namespace {

constexpr int kSizes[] = { 256, 48, 32, 24, 16 };

QImage DrawIcon(int size)
{
    QImage icon(size, size, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing, false);

    // The picture: four coloured quadrants with the origin corner marked red.
    const int margin = std::max(1, size / 12);
    const int side = size - 2 * margin;
    const int half = side / 2;
    const QRect picture(margin, margin, side, side);
    painter.fillRect(QRect(picture.left(), picture.top(), half, half), QColor(140, 190, 230));
    painter.fillRect(QRect(picture.left() + half, picture.top(), side - half, half), QColor(150, 210, 140));
    painter.fillRect(QRect(picture.left(), picture.top() + half, half, side - half), QColor(240, 190, 120));
    painter.fillRect(QRect(picture.left() + half, picture.top() + half, side - half, side - half), QColor(200, 160, 220));
    const int mark = std::max(2, side / 6);
    painter.fillRect(QRect(picture.left(), picture.top(), mark, mark), QColor(200, 30, 30));

    // The dashed outline on the picture's border: dash 3, gap 1, in line widths.
    const int line = std::max(1, size / 48);
    int walked = 0;
    // One step of the walk is one pixel along the line and the line's width across it.
    const auto dashAt = [&](int x, int y, bool across) {
        if ((walked++ / line) % 4 < 3)
            painter.fillRect(across ? QRect(x, y, 1, line) : QRect(x, y, line, 1), Qt::black);
    };
    const int left = picture.left(), top = picture.top(), right = picture.right() - line + 1, bottom = picture.bottom() - line + 1;
    for (int x = left; x < right; ++x)
        dashAt(x, top, true);
    for (int y = top; y < bottom; ++y)
        dashAt(right, y, false);
    for (int x = right + line - 1; x > left + line - 1; --x)
        dashAt(x, bottom, true);
    for (int y = bottom + line - 1; y > top + line - 1; --y)
        dashAt(left, y, false);
    return icon;
}

void Put(QByteArray& out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// One icon image: a 32-bit bottom-up bitmap with its (empty) transparency mask.
QByteArray IconImage(const QImage& image)
{
    const int size = image.width();
    QByteArray data;
    Put(data, 40, 4);
    Put(data, size, 4);
    Put(data, 2 * size, 4); // colour bitmap and mask, one above the other
    Put(data, 1, 2);
    Put(data, 32, 2);
    Put(data, 0, 4);
    const int maskRowBytes = (size + 31) / 32 * 4;
    Put(data, size * size * 4 + maskRowBytes * size, 4);
    Put(data, 0, 4);
    Put(data, 0, 4);
    Put(data, 0, 4);
    Put(data, 0, 4);
    for (int y = size - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < size; ++x) {
            data.append(static_cast<char>(qBlue(row[x])));
            data.append(static_cast<char>(qGreen(row[x])));
            data.append(static_cast<char>(qRed(row[x])));
            data.append(static_cast<char>(qAlpha(row[x])));
        }
    }
    data.append(QByteArray(maskRowBytes * size, '\0'));
    return data;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIRECTORY\n", argc > 0 ? argv[0] : "make_icon");
        return 2;
    }
    const QDir output(QString::fromLocal8Bit(argv[1]));
    if (!output.mkpath(".")) {
        std::fprintf(stderr, "make_icon: cannot create %s\n", argv[1]);
        return 1;
    }

    std::vector<QByteArray> images;
    for (const int size : kSizes) {
        const QImage icon = DrawIcon(size);
        if (!icon.save(output.filePath(QString("worldpage-%1.png").arg(size)))) {
            std::fprintf(stderr, "make_icon: cannot write the %d-pixel PNG\n", size);
            return 1;
        }
        images.push_back(IconImage(icon));
    }

    QByteArray ico;
    Put(ico, 0, 2);
    Put(ico, 1, 2); // an icon, not a cursor
    Put(ico, static_cast<quint32>(images.size()), 2);
    quint32 offset = 6 + 16 * static_cast<quint32>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int size = kSizes[i];
        ico.append(static_cast<char>(size >= 256 ? 0 : size));
        ico.append(static_cast<char>(size >= 256 ? 0 : size));
        Put(ico, 0, 1);
        Put(ico, 0, 1);
        Put(ico, 1, 2);
        Put(ico, 32, 2);
        Put(ico, static_cast<quint32>(images[i].size()), 4);
        Put(ico, offset, 4);
        offset += static_cast<quint32>(images[i].size());
    }
    for (const QByteArray& image : images)
        ico.append(image);

    QFile file(output.filePath("worldpage.ico"));
    if (!file.open(QIODevice::WriteOnly) || file.write(ico) != ico.size()) {
        std::fprintf(stderr, "make_icon: cannot write worldpage.ico\n");
        return 1;
    }
    return 0;
}
