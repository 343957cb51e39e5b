#pragma once

// Character classes of the run-time library's text conversions.

// A blank, as Trim and comma texts take it: a space or any control character but NUL.
constexpr bool IsBlank(char c)
{
    return c > '\0' && c <= ' ';
}

constexpr bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
