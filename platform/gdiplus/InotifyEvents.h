#pragma once

#include <sys/inotify.h>
#include <unistd.h>

namespace gdiplus {

// Hands each(event) every event waiting on a non-blocking inotify descriptor, until none is left.
template <typename Each>
void TakeInotifyEvents(int descriptor, Each&& each)
{
    alignas(inotify_event) char events[4096];
    for (;;) {
        const ssize_t got = ::read(descriptor, events, sizeof events);
        if (got <= 0)
            return;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            each(*event);
        }
    }
}

} // namespace gdiplus
