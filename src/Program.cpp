#include "Program.h"

#include "Unit1.h"

#include "gdiplus/Session.h"
#include "vcl/Application.h"

#include <cstdlib>

int RunProgram()
{
    // The graphics session encloses the whole life of every window that draws.
    GdiplusStartupInput startupInput;
    startupInput.GdiplusVersion = 1;
    startupInput.DebugEventCallback = nullptr;
    startupInput.SuppressBackgroundThread = false;
    startupInput.SuppressExternalCodecs = false;
    ULONG_PTR gdiplusToken = 0;
    GdiplusStartup(&gdiplusToken, &startupInput, nullptr);

    int exitStatus = EXIT_SUCCESS;
    try {
        Application->Initialize();
        Application->MainFormOnTaskBar = true;
        Application->CreateForm(Form1);
        Application->Run();
    } catch (...) {
        // A main window that cannot be built: the user learns why, and the program ends.
        Application->HandleException(nullptr);
        exitStatus = EXIT_FAILURE;
    }

    // The windows go first, then the graphics session they drew with.
    Application->DestroyComponents();
    Form1 = nullptr;
    GdiplusShutdown(gdiplusToken);
    return exitStatus;
}
