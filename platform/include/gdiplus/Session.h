#pragma once

#include "gdiplus/Status.h"
#include "gdiplus/Types.h"

using DebugEventProc = void (*)(int level, const char* message);

struct GdiplusStartupInput {
    unsigned GdiplusVersion { 1 };
    DebugEventProc DebugEventCallback { nullptr };
    bool SuppressBackgroundThread { false };
    bool SuppressExternalCodecs { false };
};

struct GdiplusStartupOutput {
    void* NotificationHook { nullptr };
    void* NotificationUnhook { nullptr };
};

// Opens a graphics session. Every graphics object must be created, and drawn with, while at least
// one session is open. Sessions nest: each successful start-up needs its own shutdown.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);

// Ends the session of token. An unknown or already ended token is ignored.
void GdiplusShutdown(ULONG_PTR token);
