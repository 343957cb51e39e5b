#pragma once

#include <memory>

class QApplication;
class TApplication;

// The life of the component library: from its start the global Application exists, and at its end
// Application is destroyed together with every form it still owns.
class VclRuntime {
public:
    // Without a display to show windows on, says so on the standard error and ends the process
    // with a failure status before anything is set up.
    VclRuntime(int& argc, char** argv);
    ~VclRuntime();
    VclRuntime(const VclRuntime&) = delete;
    VclRuntime& operator=(const VclRuntime&) = delete;

private:
    std::unique_ptr<QApplication> m_windowSystem;
    std::unique_ptr<TApplication> m_application;
};
