#pragma once

// A hint shown on request rather than for a resting pointer: a window that looks like a tooltip
// but stays until it is taken away, whatever keys are pressed meanwhile. Private to the library.

#include <QLabel>

class HintWindow : public QLabel {
public:
    HintWindow();

    // Shows text with its top-left corner just below and right of a point on the screen.
    void ShowAt(const QPoint& screenPoint, const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
};
