#pragma once

#include "MessageBoxWatch.h"
#include "Printing.h"

#include "gdiplus/Reader.h"
#include "vcl/VclRuntime.h"

#include <QTest>

#include <cstdlib>

// A test program run by itself, not by CTest, makes the settings that the suite's runs make: the
// program's texts in Japanese, the window's own language, and Qt's offscreen platform. CTest's
// runs say so, and may ask for another language.
inline void TakeTheSuitesSettings()
{
    if (std::getenv("WORLDPAGE_TEST_SETTINGS"))
        return;
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::unsetenv("LANGUAGE");
    ::setenv("LANG", "ja_JP.UTF-8", 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

// Runs a Qt Test class on the component library, as the program itself runs.
#define WORLDPAGE_TEST_MAIN(TestClass)              \
    int main(int argc, char* argv[])                \
    {                                               \
        TakeTheSuitesSettings();                    \
        gdiplus::ServePicturesIfAsked(argc, argv);  \
        VclRuntime vcl(argc, argv);                 \
        const UnwatchedBoxes unwatchedBoxes;        \
        TestClass test;                             \
        return QTest::qExec(&test, argc, argv);     \
    }
