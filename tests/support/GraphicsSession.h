#pragma once

#include "gdiplus/Session.h"

// A graphics session for the length of a scope.
class GraphicsSession {
public:
    GraphicsSession()
    {
        const GdiplusStartupInput input;
        GdiplusStartup(&m_token, &input, nullptr);
    }
    ~GraphicsSession() { GdiplusShutdown(m_token); }
    GraphicsSession(const GraphicsSession&) = delete;
    GraphicsSession& operator=(const GraphicsSession&) = delete;

private:
    ULONG_PTR m_token { 0 };
};
