#include "gdiplus/Session.h"

#include "Diagnostics.h"
#include "MappedPixels.h"
#include "ReaderClient.h"

#include <set>

namespace {

struct Sessions {
    std::set<ULONG_PTR> open;
    ULONG_PTR lastToken { 0 };
};

Sessions& TheSessions()
{
    static Sessions sessions;
    return sessions;
}

} // namespace

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output)
{
    if (!token || !input)
        return InvalidParameter;
    if (input->GdiplusVersion != 1)
        return UnsupportedGdiplusVersion;
    // Without the background thread the caller runs the notification hooks, so it must take them.
    if (input->SuppressBackgroundThread && !output)
        return InvalidParameter;
    if (output)
        *output = GdiplusStartupOutput {};

    // The picture reader starts while the caller builds its windows, ready for their first paint.
    gdiplus::reader::Start();
    Sessions& sessions = TheSessions();
    *token = ++sessions.lastToken;
    sessions.open.insert(*token);
    return Ok;
}

void GdiplusShutdown(ULONG_PTR token)
{
    TheSessions().open.erase(token);
    if (TheSessions().open.empty())
        gdiplus::MappedPixels::ReleaseKept();
}

bool gdiplus::SessionIsOpen()
{
    return !TheSessions().open.empty();
}
