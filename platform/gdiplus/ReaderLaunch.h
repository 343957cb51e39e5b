#pragma once

#include "ReaderProtocol.h"

#include <sys/types.h>

namespace gdiplus::reader {

// A picture reader running: its channel, its progress page, the kernel's account of it (its
// schedule statistics and its state).
struct Launched {
    int socket { -1 };
    int schedule { -1 };
    int status { -1 };
    pid_t pid { -1 };
    ProgressPage* progress { nullptr };

    // Ends the reader and reaps it: at once when it has ended, else when the kernel tells (a
    // reader held in the kernel by its storage ends only when the storage answers).
    void End();
};

// Starts the program's own executable afresh as its picture reader; a socket of -1 when it
// cannot be started.
Launched Launch();

} // namespace gdiplus::reader
