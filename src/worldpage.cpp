// worldpage: shows how a graphics surface converts world coordinates into page coordinates.

#include "Program.h"

#include "vcl/VclRuntime.h"

int main(int argc, char* argv[])
{
    // The run-time and the component library come up first and go last.
    VclRuntime vcl(argc, argv);
    return RunProgram();
}
