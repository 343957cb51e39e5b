#include "FontSetUpAhead.h"

#include "rtl/LibrarySymbol.h"

#include <system_error>

FontSetUpAhead::FontSetUpAhead()
{
    // Qt's font database loads fontconfig with the program; its set-up is safe on any thread.
    int (*setUp)() = nullptr;
    if (!FindLibrarySymbol(RTLD_DEFAULT, "FcInit", setUp))
        return;
    try {
        m_thread = std::thread([setUp] { setUp(); });
    } catch (const std::system_error&) {
    }
}

FontSetUpAhead::~FontSetUpAhead()
{
    if (m_thread.joinable())
        m_thread.join();
}
