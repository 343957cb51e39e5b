#pragma once

#include <functional>

class TObject;

// A handler of an event: it is told which object sent the event.
using TNotifyEvent = std::function<void(TObject* Sender)>;
