#pragma once

#include "rtl/Types.h"

#include <exception>
#include <utility>

// The root of the run-time library's errors: an exception that carries the text shown to the user.
class Exception : public std::exception {
public:
    explicit Exception(String message)
        : m_message(std::move(message))
    {
    }

    const String& Message() const { return m_message; }
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    String m_message;
};

// A text that is not a number of the asked kind.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};
