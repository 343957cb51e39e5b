// worldpage's own start-up, exactly as its main runs it, timed by the start-up probe.

#include "StartupProbe.h"

#include "Program.h"
#include "gdiplus/Reader.h"
#include "vcl/VclRuntime.h"

int main(int argc, char* argv[])
{
    gdiplus::ServePicturesIfAsked(argc, argv);
    const double atMain = startup::MillisecondsSinceStart();
    VclRuntime vcl(argc, argv);
    const startup::Probe probe(atMain, startup::MillisecondsSinceStart());
    return RunProgram();
}
