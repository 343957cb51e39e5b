#pragma once

// The frame of a top-level window on a Wayland compositor. The window asks for no frame of the
// compositor's: some draw none, and the others would offer buttons the window leaves out. It is
// drawn inside the window, around its client area: a title bar with the window's icon, its title
// (elided, never cut) and the buttons that the window's flags allow, and borders to resize it by.
// Private to the library.

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QString>

#include <optional>

class QMouseEvent;
class QWidget;

class ClientSideFrame : public QObject {
public:
    enum class Button { Minimize, Maximize, Close };

    // Draws on window and takes its title-bar and border events, for as long as it lives.
    explicit ClientSideFrame(QWidget* window);
    ~ClientSideFrame() override;

    // Where the client area lies inside the window.
    QMargins Margins() const;

    // The buttons shown, from the window's flags, and where each one is; an empty rectangle for a
    // button that is not shown.
    QRect ButtonRect(Button button) const;
    // The title as it is drawn in the space between the icon and the buttons.
    QString ShownTitle() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Shows(Button button) const;
    QRect TitleBar() const;
    QRect TitleSpace() const;
    void Paint();
    bool MousePress(QMouseEvent* event);
    bool MouseRelease(QMouseEvent* event);
    void MouseMove(QMouseEvent* event);
    Qt::Edges EdgesAt(const QPoint& point) const;

    QWidget* m_window;
    int m_titleHeight;
    int m_border;
    // The button that the pointer is over, if any: drawn lit, and sunk while pressed.
    std::optional<Button> ButtonAt(const QPoint& point) const;
    void SetPointerOver(std::optional<Button> button);

    Button m_pressed { Button::Close };
    bool m_pressing { false };
    std::optional<Button> m_pointerOver;
};

// Whether top-level windows need a ClientSideFrame: on Wayland, whatever decorations the
// compositor offers.
bool NeedsClientSideFrames();
