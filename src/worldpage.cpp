// worldpage: shows how a graphics surface converts world coordinates into page coordinates.

#include "Program.h"
#include "Usage.h"

#include "gdiplus/Reader.h"
#include "vcl/CommandLine.h"
#include "vcl/VclRuntime.h"

int main(int argc, char* argv[])
{
    // The picture reader is this same program, started afresh by it: it serves and ends there.
    gdiplus::ServePicturesIfAsked(argc, argv);
    // --help and --version are answered, and anything unknown refused, before a window exists.
    AnswerCommandLine(argc, argv, WORLDPAGE_VERSION, UsageText);
    // The run-time and the component library come up first and go last.
    VclRuntime vcl(argc, argv);
    return RunProgram();
}
