#pragma once

// Whether this process may start as many threads as the window system needs at once. Qt waits for
// ever on a thread that it could not start (its session-bus connection, its painting threads), so
// a process limit (ulimit -u) that leaves no room for them would hang the program for good.
bool ThreadsCanStart();

// Keeps the threads that painting starts once they are started, so that a paint never needs to
// start one again, when the process limit may leave no room for it.
void KeepPaintingThreads();
