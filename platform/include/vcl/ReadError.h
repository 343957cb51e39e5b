#pragma once

#include "rtl/Exception.h"

// A stored layout that cannot be read.
class EReadError : public Exception {
public:
    using Exception::Exception;
};
