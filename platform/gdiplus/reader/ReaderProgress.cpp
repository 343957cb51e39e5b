/*
 * Counts on a shared page; until UseProgressPage gives one, counting does nothing.
 */
#include "ReaderProgress.h"

namespace gdiplus::reader {

namespace {
ProgressPage* progress = nullptr;
}

void NoteProgress()
{
    if (progress)
        progress->reads = progress->reads + 1;
}

void UseProgressPage(ProgressPage* page) { progress = page; }

} // namespace gdiplus::reader
