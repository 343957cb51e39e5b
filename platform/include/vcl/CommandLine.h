#pragma once

#include "rtl/Types.h"

#include <cstdio>

// What the command line asks of the program before anything else happens. The program takes no
// options of its own beyond help and version; Qt's own options (-platform, -style, ...) are left
// for Qt, and "--" ends the options. Anything else is refused, as a mistyped option should be.
struct TCommandLine {
    enum class Request { Run, Help, Version, Refuse };
    Request request { Request::Run };
    // For Refuse: the argument refused and why, as the message says it.
    String message;
};

TCommandLine ReadCommandLine(int argc, char** argv);

// An argument as a message may quote it: at most a line's worth of it, with every byte that is
// not printable UTF-8 written as \xNN.
String QuotedArgument(const String& argument);

// Writes text to the stream; false, with errno set, when it did not all get there.
bool WriteAll(std::FILE* stream, const String& text);

// Answers help (usage(program name)), the version or a refused argument, on standard output or
// error, and ends the process before any window or display is asked for: status 0, 2 for a
// refusal, 1 when the answer could not be written (said on standard error). Returns when the
// program is to run.
void AnswerCommandLine(int argc, char** argv, const char* version, String (*usage)(const String& program));
