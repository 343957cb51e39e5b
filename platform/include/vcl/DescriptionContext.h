#pragma once

#include "vcl/DescriptionValue.h"
#include "vcl/NotifyEvent.h"

// What a component may ask of the reader while it takes a property.
class TDescriptionContext {
public:
    virtual ~TDescriptionContext() = default;
    // The handler of the form being read that a stored event names; raises EReadError if none.
    virtual TNotifyEvent Method(const TDescriptionValue& value) = 0;
};
