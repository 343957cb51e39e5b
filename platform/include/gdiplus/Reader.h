#pragma once

namespace gdiplus {

// The graphics library reads pictures in a process of its own, started from the program's own
// executable with an argument of its own. Every program that draws pictures calls this first in
// main: in the reader it serves the program and does not return; anywhere else it returns at once.
void ServePicturesIfAsked(int argc, char** argv);

} // namespace gdiplus
