#pragma once

#include <thread>

// Fontconfig's own set-up, reading its configuration and font caches (several milliseconds), done
// on a thread of its own while the window system comes up, so that the first paint's fonts find it
// done. Without fontconfig loaded, or without room for the thread, the first font sets it up as
// before. Ends with its scope, once the set-up is done.
class FontSetUpAhead {
public:
    FontSetUpAhead();
    ~FontSetUpAhead();
    FontSetUpAhead(const FontSetUpAhead&) = delete;
    FontSetUpAhead& operator=(const FontSetUpAhead&) = delete;

private:
    std::thread m_thread;
};
