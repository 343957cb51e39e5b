/*
 * Shows a modal message with a single OK button and blocks until it is closed, so the result is
 * IDOK however that happens.
 */
#include "windows/MessageBox.h"

#include <QMessageBox>

int MessageBox(HWND owner, const String& text, const String& caption, unsigned style)
{
    QMessageBox box(owner);
    // Without an owner the whole program is blocked.
    box.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    box.setWindowTitle(QString::fromStdString(caption));
    box.setText(QString::fromStdString(text));
    box.setIcon((style & MB_ICONERROR) ? QMessageBox::Critical : QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return IDOK;
}
