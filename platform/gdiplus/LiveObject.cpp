/*
 * Keeps one process-wide count, raised by the constructor and lowered by the destructor.
 */
#include "LiveObject.h"

#include "Diagnostics.h"

namespace {
int liveObjects = 0;
}

gdiplus::LiveObject::LiveObject() { ++liveObjects; }
gdiplus::LiveObject::~LiveObject() { --liveObjects; }

int gdiplus::LiveObjectCount() { return liveObjects; }
