// Reads a compositor's composed screen and checks the view in worldpage's window against the pixel
// rule, every device pixel of it. The window is found on the screen by its frame: the bounds of the
// neutral grey pixels, which no desktop background here has. The view's place in the window comes
// from the caller, who reads it over AT-SPI.
//
//   screen_rule (--png FILE | --x11) --ratio D --view X,Y,W,H --state X,Y,S --color RRGGBB
//               [--previous X,Y,S[,bare]]... [--buffer W,H] [--save FILE]
//
// Exits 0 when every pixel is the rule's; 2 when the view still shows a previous state exactly, a
// screen read before the compositor took the new frame ("bare": the outline without its picture);
// 1 for any other difference; 3 when no window is found. Given the size of the window's buffer, it
// exits 4 when the window on the screen is of another size: the compositor resampled it. --save
// keeps the screen read when it is not the rule's, for looking at.

#include "PixelRule.h"

#include <QGuiApplication>
#include <QHashFunctions>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

struct State {
    float x, y, scale;
    bool picture;
};

// "X,Y,S", or "X,Y,S,bare" for the outline without its picture.
std::optional<State> ReadState(const QString& text)
{
    const QStringList parts = text.split(',');
    if (parts.size() != 3 && !(parts.size() == 4 && parts[3] == "bare"))
        return std::nullopt;
    return State { parts[0].toFloat(), parts[1].toFloat(), parts[2].toFloat(), parts.size() == 3 };
}

scene::Expectation Expected(const State& state, QRgb color)
{
    scene::Expectation expected = scene::ForView(state.x, state.y, state.scale, color);
    expected.picture = state.picture;
    return expected;
}

// The frame's pixels are neutral greys, light or mid; no desktop background here is one.
bool FramePixel(QRgb pixel)
{
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    return r >= 100 && std::abs(r - g) <= 4 && std::abs(g - b) <= 4;
}

// The window's device pixels on the screen: the bounds of the frame's pixels.
std::optional<QRect> WindowOnScreen(const QImage& screen)
{
    int left = screen.width(), top = -1, right = -1, bottom = -1;
    for (int y = 0; y < screen.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int x = 0; x < screen.width(); ++x) {
            if (!FramePixel(row[x]))
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            if (top < 0)
                top = y;
            bottom = y;
        }
    }
    if (top < 0)
        return std::nullopt;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Tells one screen from another, for a caller waiting for the screen to settle.
unsigned Checksum(const QImage& screen)
{
    return static_cast<unsigned>(qHashBits(screen.constBits(), static_cast<std::size_t>(screen.sizeInBytes())));
}

int Fail(const char* message)
{
    std::fprintf(stderr, "screen_rule: %s\n", message);
    return 3;
}

} // namespace

int main(int argc, char** argv)
{
    QString png, save, stateText, viewText, colorText;
    QStringList previousTexts;
    QSize buffer;
    double ratio = 1;
    bool x11 = false;
    for (int i = 1; i < argc; ++i) {
        const QString option = argv[i];
        const QString value = i + 1 < argc ? QString(argv[i + 1]) : QString();
        if (option == "--x11") {
            x11 = true;
            continue;
        }
        ++i;
        if (option == "--png")
            png = value;
        else if (option == "--ratio")
            ratio = value.toDouble();
        else if (option == "--view")
            viewText = value;
        else if (option == "--state")
            stateText = value;
        else if (option == "--previous")
            previousTexts.append(value);
        else if (option == "--color")
            colorText = value;
        else if (option == "--buffer")
            buffer = QSize(value.section(',', 0, 0).toInt(), value.section(',', 1, 1).toInt());
        else if (option == "--save")
            save = value;
        else
            return Fail("unknown option");
    }
    const QStringList view = viewText.split(',');
    const std::optional<State> state = ReadState(stateText);
    std::vector<State> previous;
    for (const QString& text : previousTexts)
        if (const std::optional<State> each = ReadState(text))
            previous.push_back(*each);
    bool colorRead = false;
    const QRgb color = 0xFF000000 | colorText.toUInt(&colorRead, 16);
    if (view.size() != 4 || !state || !colorRead || ratio <= 0 || png.isEmpty() == !x11
        || previous.size() != static_cast<std::size_t>(previousTexts.size()))
        return Fail("usage: screen_rule (--png FILE | --x11) --ratio D --view X,Y,W,H --state X,Y,S --color RRGGBB");

    QImage screen;
    if (x11) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        QGuiApplication application(argc, argv);
        screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    } else {
        screen.load(png);
    }
    if (screen.isNull())
        return Fail("the screen could not be read");
    screen = screen.convertToFormat(QImage::Format_ARGB32);

    const std::optional<QRect> found = WindowOnScreen(screen);
    if (!found) {
        if (!save.isEmpty())
            screen.save(save);
        std::printf("no window on the screen (screen %08x)\n", Checksum(screen));
        return 3;
    }
    const QPoint window = found->topLeft();
    if (buffer.isValid() && found->size() != buffer) {
        std::printf("resampled: the %d x %d buffer fills %d x %d device pixels (screen %08x)\n",
            buffer.width(), buffer.height(), found->width(), found->height(), Checksum(screen));
        return 4;
    }
    const QPoint place(view[0].toInt(), view[1].toInt());
    const QSize size(view[2].toInt(), view[3].toInt());
    const QRect device = scene::DeviceRect(QRect(place, size), ratio);
    const QSize deviceSize = device.size();
    QImage shown = screen.copy(device.translated(window));
    shown.setDevicePixelRatio(ratio);
    scene::SetDeviceOrigin(shown, place);

    const QString difference = scene::Compare(shown, Expected(*state, color));
    if (difference.isEmpty()) {
        std::printf("exact: window at (%d, %d), view %d x %d device pixels\n", window.x(), window.y(),
            deviceSize.width(), deviceSize.height());
        return 0;
    }
    for (const State& earlier : previous) {
        if (scene::Compare(shown, Expected(earlier, color)).isEmpty()) {
            std::printf("stale: the view still shows an earlier state\n");
            return 2;
        }
    }
    // Blends are pixels of no colour that the rule knows: white, black or the picture's.
    long blends = 0;
    for (int y = 0; y < shown.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        for (int x = 0; x < shown.width(); ++x)
            blends += row[x] != 0xFFFFFFFF && row[x] != 0xFF000000 && row[x] != color;
    }
    if (!save.isEmpty())
        screen.save(save);
    std::printf("wrong: %s; %ld blended pixels; window at (%d, %d) (screen %08x)\n", qPrintable(difference),
        blends, window.x(), window.y(), Checksum(screen));
    return 1;
}
