#pragma once

// Runs worldpage on the component library that the caller has brought up: opens the graphics
// session, builds the main window, runs the message loop until the window is closed, then takes
// the windows down before the session. Returns the process's exit status.
int RunProgram();
