#pragma once

#include "rtl/Types.h"

// The path of the running executable file itself: resolved through the kernel, so a start through
// PATH or through a symbolic link still names the real file. Where the kernel cannot tell (no
// /proc), argument 0 as RememberProgramArgument made it absolute; else empty, never relative.
String ParamStr0();

// Keeps argument 0 for ParamStr0, made absolute now, while the working folder and PATH are the ones
// the program was started with: against the working folder, or through PATH for a bare name.
void RememberProgramArgument(const char* argument);

// The folder part of a path, with its trailing separator ("/usr/lib/x/" for "/usr/lib/x/prog").
String ExtractFilePath(const String& path);

// The file name part of a path, without any folder.
String ExtractFileName(const String& path);

// The file name without folder and without everything from its first "." ("worldpage" for
// "/usr/lib/worldpage/worldpage.bin").
String ExtractFileBaseName(const String& path);
