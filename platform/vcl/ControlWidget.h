#pragma once

// The native window of the component library's own controls and forms. Private to the library.

#include <QAccessible>
#include <QKeyEvent>
#include <QWidget>

#include <functional>

class ControlWidget : public QWidget {
public:
    explicit ControlWidget(Qt::WindowFlags flags = {})
        : QWidget(nullptr, flags)
    {
    }

    std::function<void()> onPaint;
    std::function<void()> onResize;
    std::function<void()> onClosed;
    std::function<void(QMouseEvent*)> onMouseMove;
    // A key that no child took; true when it was used.
    std::function<bool(QKeyEvent*)> onKeyPress;
    std::function<void()> onMouseLeave;
    std::function<void()> onFocusIn;
    std::function<void()> onFocusOut;
    // The pointer rested on the control; true when the control showed its hint itself.
    std::function<bool()> onToolTip;

    // What assistive technologies are told the control is; a form is always a window.
    QAccessible::Role accessibleRole { QAccessible::Client };

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip && onToolTip && onToolTip())
            return true;
        return QWidget::event(event);
    }
    void paintEvent(QPaintEvent*) override
    {
        if (onPaint)
            onPaint();
    }
    void resizeEvent(QResizeEvent*) override
    {
        if (onResize)
            onResize();
    }
    void closeEvent(QCloseEvent* event) override
    {
        QWidget::closeEvent(event);
        if (onClosed)
            onClosed();
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (onMouseMove)
            onMouseMove(event);
    }
    void leaveEvent(QEvent*) override
    {
        if (onMouseLeave)
            onMouseLeave();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (onKeyPress && onKeyPress(event))
            return;
        QWidget::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override
    {
        QWidget::focusInEvent(event);
        if (onFocusIn)
            onFocusIn();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QWidget::focusOutEvent(event);
        if (onFocusOut)
            onFocusOut();
    }
};
