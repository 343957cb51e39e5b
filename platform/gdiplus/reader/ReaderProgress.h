#pragma once

#include "ReaderProtocol.h"

namespace gdiplus::reader {

// Counts a call of the file system that came back, on the page the program watches; nothing
// where no page is in use.
void NoteProgress();
void UseProgressPage(ProgressPage* page);

} // namespace gdiplus::reader
