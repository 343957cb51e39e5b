#pragma once

// A hint shown on request rather than for a resting pointer: a window that looks like a tooltip
// but stays until it is taken away, whatever keys are pressed meanwhile. Private to the library.

#include <QLabel>

class HintWindow : public QLabel {
public:
    HintWindow();

    // Shows text beside an area of the screen, never over it: to its right where the screen has
    // room for it, else below, to its left or above; where none has room, on the side with the
    // most, kept on the screen.
    void ShowBeside(const QRect& area, const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
};
