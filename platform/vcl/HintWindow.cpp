/*
 * Styles a plain-text label as a tooltip and places it next to a rectangle of the screen.
 * ShowBeside sizes and shows the window before it picks a side, because the choice depends on the
 * outer size, and only then moves it there.
 */
#include "HintWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QStylePainter>
#include <QToolTip>

#include <algorithm>

HintWindow::HintWindow()
    : QLabel(nullptr, Qt::ToolTip | Qt::BypassGraphicsProxyWidget)
{
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setPalette(QToolTip::palette());
    setFont(QToolTip::font());
    setMargin(1 + style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth, nullptr, this));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setTextFormat(Qt::PlainText);
}

void HintWindow::ShowBeside(const QRect& area, const QString& text)
{
    setText(text);
    // Its size as it shows, with any frame that the platform puts around it: known once shown.
    ensurePolished();
    adjustSize();
    show();
    const QSize outer = frameGeometry().size();
    const QScreen* screen = QGuiApplication::screenAt(area.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->geometry() : QRect(area.topLeft(), outer);
    // Holds a frame position on the screen. The inner max keeps the upper bound from falling below
    // the lower one, which std::clamp does not allow; a window wider than the screen starts at its
    // left edge.
    const auto keptOn = [&](QPoint at) {
        return QPoint(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - outer.width())),
            std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - outer.height())));
    };
    constexpr int kGap = 4;
    // Right, below, left, above: each along the area's top or left edge, moved along that edge
    // as far as the screen needs.
    const QPoint sides[] = { { area.right() + 1 + kGap, area.top() }, { area.left(), area.bottom() + 1 + kGap },
        { area.left() - kGap - outer.width(), area.top() }, { area.left(), area.top() - kGap - outer.height() } };
    // In the same order as sides, so one index serves both.
    const int spaces[] = { room.right() - area.right(), room.bottom() - area.bottom(), area.left() - room.left(), area.top() - room.top() };
    int chosen = -1;
    for (int side = 0; side < 4 && chosen < 0; ++side) {
        // Clamping can push the window back over the area. With a screen 1920 wide, an area from
        // 1800 to 1899 and a window 100 wide, 1904 becomes 1820, which overlaps, so the right side
        // is refused.
        const QRect placed(keptOn(sides[side]), outer);
        if (!placed.intersects(area) && room.contains(placed))
            chosen = side;
    }
    if (chosen < 0)
        chosen = static_cast<int>(std::max_element(std::begin(spaces), std::end(spaces)) - std::begin(spaces));
    // A window's position is its frame's.
    move(keptOn(sides[chosen]));
}

void HintWindow::paintEvent(QPaintEvent* event)
{
    QStylePainter painter(this);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    painter.drawPrimitive(QStyle::PE_PanelTipLabel, frame);
    // Ended first, since a widget takes one active painter at a time and QLabel opens its own for
    // the text.
    painter.end();
    QLabel::paintEvent(event);
}
