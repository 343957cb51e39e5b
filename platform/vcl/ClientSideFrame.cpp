/*
 * Draws a title bar, border and buttons inside a window's own pixels and handles the mouse on
 * them. It works as an event filter on the window, swallowing the presses, releases and double
 * clicks that belong to the frame and letting other events through. Painting and hit testing both
 * take button places from ButtonRect, so they cannot disagree. A press on a button sets m_pressed
 * and m_pressing for the release to act on, while m_pointerOver follows the pointer for the
 * highlight. Moving and resizing are handed to the window system.
 */
#include "ClientSideFrame.h"

#include "WindowFrame.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>

namespace {

// Every button the frame can show, from the outer end of the title bar inwards.
constexpr ClientSideFrame::Button kButtonsFromTheEnd[] = { ClientSideFrame::Button::Close,
    ClientSideFrame::Button::Maximize, ClientSideFrame::Button::Minimize };

} // namespace

bool NeedsClientSideFrames()
{
    return OnWayland();
}

ClientSideFrame::ClientSideFrame(QWidget* window)
    : m_window(window)
    , m_titleHeight(window->fontMetrics().height() + 12)
    , m_border(4)
{
    // Without tracking, moves arrive only while a button is held, and the resize cursors would not
    // appear.
    m_window->setMouseTracking(true);
    m_window->installEventFilter(this);
    // The buttons light up under the pointer, pressed or not.
    m_window->setMouseTracking(true);
    m_window->update();
}

ClientSideFrame::~ClientSideFrame()
{
    // The window is used here, so it has to outlive the frame.
    m_window->removeEventFilter(this);
}

QMargins ClientSideFrame::Margins() const
{
    // The title bar takes the place of the top border. A font 18 pixels high gives a title height
    // of 30, hence margins of 4 left, 30 top, 4 right and 4 bottom.
    return QMargins(m_border, m_titleHeight, m_border, m_border);
}

bool ClientSideFrame::Shows(Button button) const
{
    const Qt::WindowFlags flags = m_window->windowFlags();
    switch (button) {
    case Button::Minimize:
        return flags & Qt::WindowMinimizeButtonHint;
    case Button::Maximize:
        return flags & Qt::WindowMaximizeButtonHint;
    case Button::Close:
        return flags & Qt::WindowCloseButtonHint;
    }
    return false;
}

QRect ClientSideFrame::TitleBar() const
{
    return QRect(0, 0, m_window->width(), m_titleHeight);
}

// Buttons stand at the right end of the title bar, close outermost.
QRect ClientSideFrame::ButtonRect(Button button) const
{
    if (!Shows(button))
        return {};
    // For a window 400 wide with a title height of 30, side is 22 and right starts at 394: close
    // stands at x 372, maximize at 346, minimize at 320. A hidden button leaves no gap; without
    // maximize, minimize moves out to 346.
    const int side = m_titleHeight - 8;
    int right = m_window->width() - m_border - 2;
    for (const Button each : kButtonsFromTheEnd) {
        if (!Shows(each))
            continue;
        const QRect place(right - side, 4, side, side);
        if (each == button)
            return place;
        right -= side + 4;
    }
    return {};
}

QRect ClientSideFrame::TitleSpace() const
{
    int right = m_window->width() - m_border;
    for (const Button button : kButtonsFromTheEnd)
        if (Shows(button))
            right = std::min(right, ButtonRect(button).left() - 4);
    const int left = m_border + m_titleHeight; // the icon's square
    // With those three buttons the title runs from 34 to 316. In a window too narrow for any title
    // the width stops at 0.
    return QRect(left, 0, std::max(0, right - left), m_titleHeight);
}

QString ClientSideFrame::ShownTitle() const
{
    // Measured in the window's font, which a painter opened on the window also starts with, so the
    // shortened text fits where Paint draws it.
    return m_window->fontMetrics().elidedText(m_window->windowTitle(), Qt::ElideRight, TitleSpace().width());
}

bool ClientSideFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Paint:
        // The filter runs before the window's own paint handling, and returning false lets that
        // follow.
        Paint();
        return false;
    case QEvent::MouseButtonPress:
        return MousePress(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
        return MouseRelease(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonDblClick: {
        // A double click on the title bar maximizes, where the window may be maximized.
        if (!TitleBar().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
            return false;
        if (Shows(Button::Maximize))
            m_window->isMaximized() ? m_window->showNormal() : m_window->showMaximized();
        return true;
    }
    case QEvent::MouseMove:
        MouseMove(static_cast<QMouseEvent*>(event));
        return false;
    case QEvent::Leave:
        // No move arrives once the pointer is outside the window, so the highlight has to be
        // cleared here.
        SetPointerOver(std::nullopt);
        return false;
    case QEvent::WindowTitleChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::Resize:
        // The title bar shows the title and the active state, and the button places depend on the
        // width.
        m_window->update();
        return false;
    default:
        return false;
    }
}

void ClientSideFrame::Paint()
{
    // Ends when Paint returns, before the window's own handler can open a painter; a device takes
    // only one at a time.
    QPainter painter(m_window);
    const QPalette& palette = m_window->palette();
    const bool active = m_window->isActiveWindow();
    const QColor face = palette.color(QPalette::Window).darker(active ? 115 : 105);
    const QColor ink = palette.color(active ? QPalette::Active : QPalette::Inactive, QPalette::WindowText);

    const QRect whole = m_window->rect();
    const QMargins margins = Margins();
    // The frame only: the client area is the controls' to paint.
    painter.fillRect(QRect(0, 0, whole.width(), margins.top()), face);
    // The side strips start below the title bar: in a 400 by 300 window the left one is 4 by 270,
    // from y 30.
    painter.fillRect(QRect(0, margins.top(), margins.left(), whole.height() - margins.top()), face);
    painter.fillRect(QRect(whole.width() - margins.right(), margins.top(), margins.right(), whole.height() - margins.top()), face);
    painter.fillRect(QRect(0, whole.height() - margins.bottom(), whole.width(), margins.bottom()), face);
    painter.setPen(face.darker(140));
    // A one-pixel outline covers one pixel more than the rectangle's size each way, so the
    // rectangle is shrunk to keep the right and bottom lines inside the window.
    painter.drawRect(whole.adjusted(0, 0, -1, -1));

    const int iconSide = m_titleHeight - 12;
    const QRect iconPlace(m_border + 4, (m_titleHeight - iconSide) / 2, iconSide, iconSide);
    m_window->windowIcon().paint(&painter, iconPlace);

    painter.setPen(ink);
    painter.drawText(TitleSpace(), Qt::AlignVCenter | Qt::AlignLeft, ShownTitle());

    QPen stroke(ink, 1.5);
    // Turned on only now, so the fills and the outline above keep hard edges.
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(stroke);
    for (const Button button : kButtonsFromTheEnd) {
        const QRect place = ButtonRect(button);
        if (place.isEmpty())
            continue;
        // Lit under the pointer, sunk while pressed there, as desktop frames draw their buttons.
        if (m_pointerOver == button) {
            const bool sunk = m_pressing && m_pressed == button;
            painter.setPen(Qt::NoPen);
            painter.setBrush(face.darker(sunk ? 160 : 125));
            painter.drawRoundedRect(QRectF(place).adjusted(2, 2, -2, -2), 3, 3);
            // Without this reset the maximize box below would be filled with the highlight colour.
            painter.setBrush(Qt::NoBrush);
            painter.setPen(stroke);
        }
        const QRectF glyph = QRectF(place).adjusted(6, 6, -6, -6);
        switch (button) {
        case Button::Minimize:
            painter.drawLine(glyph.bottomLeft(), glyph.bottomRight());
            break;
        case Button::Maximize:
            painter.drawRect(glyph);
            break;
        case Button::Close:
            painter.drawLine(glyph.topLeft(), glyph.bottomRight());
            painter.drawLine(glyph.topRight(), glyph.bottomLeft());
            break;
        }
    }
}

Qt::Edges ClientSideFrame::EdgesAt(const QPoint& point) const
{
    // A maximized or full-screen window offers no edges, so a press on its border starts a move
    // instead of a resize.
    if (m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return {};
    Qt::Edges edges;
    if (point.x() < m_border)
        edges |= Qt::LeftEdge;
    if (point.x() >= m_window->width() - m_border)
        edges |= Qt::RightEdge;
    if (point.y() < m_border)
        edges |= Qt::TopEdge;
    if (point.y() >= m_window->height() - m_border)
        edges |= Qt::BottomEdge;
    // Two edges together make a corner: in a 400 by 300 window, (398, 299) gives right and bottom.
    return edges;
}

bool ClientSideFrame::MousePress(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Other buttons, and presses in the client area, go on to the window.
    if (event->button() != Qt::LeftButton || Margins().isNull() || m_window->rect().marginsRemoved(Margins()).contains(at))
        return false;
    if (const std::optional<Button> button = ButtonAt(at)) {
        m_pressed = *button;
        m_pressing = true;
        SetPointerOver(button);
        m_window->update(ButtonRect(*button));
        return true;
    }
    // Null until the native window exists; the press is still swallowed, as it fell on the frame.
    QWindow* window = m_window->windowHandle();
    if (!window)
        return true;
    if (const Qt::Edges edges = EdgesAt(at))
        window->startSystemResize(edges);
    else
        window->startSystemMove();
    return true;
}

// A button acts when released over itself, as buttons do.
bool ClientSideFrame::MouseRelease(QMouseEvent* event)
{
    // A press that began a move or resize never set m_pressing, so its release passes through.
    if (!m_pressing || event->button() != Qt::LeftButton)
        return false;
    // Cleared before the action, so the button no longer looks sunk whether or not the release
    // lands on it.
    m_pressing = false;
    m_window->update(ButtonRect(m_pressed));
    if (!ButtonRect(m_pressed).contains(event->position().toPoint()))
        return true;
    switch (m_pressed) {
    case Button::Minimize:
        m_window->showMinimized();
        break;
    case Button::Maximize:
        m_window->isMaximized() ? m_window->showNormal() : m_window->showMaximized();
        break;
    case Button::Close:
        m_window->close();
        break;
    }
    return true;
}

std::optional<ClientSideFrame::Button> ClientSideFrame::ButtonAt(const QPoint& point) const
{
    // A hidden button has an empty rectangle, which contains no point.
    for (const Button button : kButtonsFromTheEnd)
        if (ButtonRect(button).contains(point))
            return button;
    return std::nullopt;
}

void ClientSideFrame::SetPointerOver(std::optional<Button> button)
{
    if (button == m_pointerOver)
        return;
    // Only the button left and the one entered are repainted. update() merely queues the paint, so
    // it will see the new m_pointerOver set below.
    for (const std::optional<Button> changed : { m_pointerOver, button })
        if (changed)
            m_window->update(ButtonRect(*changed));
    m_pointerOver = button;
}

void ClientSideFrame::MouseMove(QMouseEvent* event)
{
    SetPointerOver(ButtonAt(event->position().toPoint()));
    const Qt::Edges edges = EdgesAt(event->position().toPoint());
    Qt::CursorShape shape = Qt::ArrowCursor;
    // Corners are compared first: left with top would also pass the single-edge tests below and
    // get the horizontal cursor.
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
        shape = Qt::SizeFDiagCursor;
    else if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
        shape = Qt::SizeBDiagCursor;
    else if (edges & (Qt::LeftEdge | Qt::RightEdge))
        shape = Qt::SizeHorCursor;
    else if (edges & (Qt::TopEdge | Qt::BottomEdge))
        shape = Qt::SizeVerCursor;
    if (edges)
        m_window->setCursor(shape);
    else
        m_window->unsetCursor();
}
