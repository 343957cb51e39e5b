#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace gdiplus {

// Hands each(event, name) every event waiting on a non-blocking inotify descriptor, until none is
// left, with the name it carries. The events are read as the bytes received bound them, whatever
// they claim: the descriptor comes from the picture reader. At most a few reads a call, so that a
// descriptor that never runs dry cannot hold the caller.
template <typename Each>
void TakeInotifyEvents(int descriptor, Each&& each)
{
    alignas(inotify_event) char events[4096];
    for (int reads = 0; reads < 64; ++reads) {
        const ssize_t got = ::read(descriptor, events, sizeof events);
        if (got <= 0)
            return;
        const auto size = static_cast<std::size_t>(got);
        for (std::size_t at = 0; at + sizeof(inotify_event) <= size;) {
            inotify_event event;
            std::memcpy(&event, events + at, sizeof event);
            const std::size_t left = size - at - sizeof event;
            if (event.len > left)
                return;
            const char* name = events + at + sizeof event;
            each(event, std::string(name, ::strnlen(name, event.len)));
            at += sizeof event + event.len;
        }
    }
}

} // namespace gdiplus
