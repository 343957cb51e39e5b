#pragma once

#include "rtl/Types.h"

// The path of the running executable file itself: resolved through the kernel, so a start through
// PATH or through a symbolic link still names the real file. Empty if the system cannot tell.
String ParamStr0();

// The folder part of a path, with its trailing separator ("/usr/lib/x/" for "/usr/lib/x/prog").
String ExtractFilePath(const String& path);

// The file name part of a path, without any folder.
String ExtractFileName(const String& path);

// The file name without folder and without everything from its first "." ("worldpage" for
// "/usr/lib/worldpage/worldpage.bin").
String ExtractFileBaseName(const String& path);
