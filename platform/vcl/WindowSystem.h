#pragma once

// The window system's application object, with the library's net for errors. Private to the
// library.

#include "vcl/Dispatch.h"

#include <QApplication>

// Reports an error escaping any event handler in the standard way; the loop goes on.
class WindowSystem : public QApplication {
public:
    WindowSystem(int& argc, char** argv)
        : QApplication(argc, argv)
    {
    }

    bool notify(QObject* receiver, QEvent* event) override
    {
        bool handled = false;
        DispatchSafely([&] { handled = QApplication::notify(receiver, event); });
        return handled;
    }
};
