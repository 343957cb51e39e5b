#pragma once

#include "HelperProtocol.h"

#include <sys/types.h>

namespace gdiplus::storage {

// The storage helper's side: answers the program's requests on the socket until the program goes
// away. Runs in a child of the program, forked from a process that has threads.
[[noreturn]] void Serve(int socket, SharedArea& area, pid_t parent);

} // namespace gdiplus::storage
