/*
 * Builds the --help text by translating a fixed template first and putting the program's name into
 * it afterwards.
 */
#include "Usage.h"

#include "rtl/Translation.h"

String UsageText(const String& program)
{
    // Tr is given the template with %1 still in it, so one translation serves whatever name the
    // program runs under. A translated text has to keep both markers, the one in the usage line
    // and the one in the offscreen example, or the name is lost there.
    return Args(Tr("CommandLine",
                    "Usage: %1 [OPTION]...\n"
                    "Shows, live, how a 2D graphics surface converts world coordinates into page coordinates:\n"
                    "two trackbars move a picture, a list scales it, and a dashed outline drawn at the corners\n"
                    "that the surface converted lands exactly on the picture's border.\n"
                    "\n"
                    "The picture is the file 503.bmp in the folder of the executable, in any format that Qt's\n"
                    "image readers read (BMP, PNG, JPEG, GIF, ...), whatever its name says.\n"
                    "\n"
                    "Options:\n"
                    "  -h, --help          show this help and exit\n"
                    "  -v, --version       show the version and exit\n"
                    "Qt's own options work as in any Qt program, among them:\n"
                    "  -platform NAME      the display platform: xcb, wayland, offscreen, ...\n"
                    "  -style NAME         the widget style\n"
                    "\n"
                    "Without a screen, for instance on a server or in a test:\n"
                    "  QT_QPA_PLATFORM=offscreen %1\n"),
        { program });
}
