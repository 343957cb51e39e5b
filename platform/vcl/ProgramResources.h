#pragma once

// What the program carries inside its executable for the library: its manifest (key=value lines,
// of which desktop-file-name names the desktop entry) and its main icon, put in effect once the
// window system is up. Private to the library.
void ApplyProgramResources();
