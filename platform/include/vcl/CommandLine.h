#pragma once

#include "rtl/Types.h"

// What the command line asks of the program before anything else happens. The program takes no
// options of its own beyond help and version; Qt's own options (-platform, -style, ...) are left
// for Qt. Anything else is refused, as a mistyped option should be.
struct TCommandLine {
    enum class Request { Run, Help, Version, Refuse };
    Request request { Request::Run };
    // For Refuse: the argument refused and why, as the message says it.
    String message;
};

TCommandLine ReadCommandLine(int argc, char** argv);

// The usage text that --help prints, for the program named so.
String UsageText(const String& program);

// Answers help, the version or a refused argument, on standard output or error, and ends the
// process (status 0, or 2 for a refusal) before any window or display is asked for. Returns when
// the program is to run.
void AnswerCommandLine(int argc, char** argv, const char* version);
