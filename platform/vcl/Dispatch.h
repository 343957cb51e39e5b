#pragma once

#include <functional>

// Runs a handler of the program for one message. An error that escapes it is reported by the
// application's standard exception handling, and the message loop goes on.
void DispatchSafely(const std::function<void()>& handler);
