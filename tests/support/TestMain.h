#pragma once

#include "MessageBoxWatch.h"
#include "Printing.h"

#include "gdiplus/Reader.h"
#include "vcl/VclRuntime.h"

#include <QTest>

// Runs a Qt Test class on the component library, as the program itself runs.
#define WORLDPAGE_TEST_MAIN(TestClass)              \
    int main(int argc, char* argv[])                \
    {                                               \
        gdiplus::ServePicturesIfAsked(argc, argv);  \
        VclRuntime vcl(argc, argv);                 \
        const UnwatchedBoxes unwatchedBoxes;        \
        TestClass test;                             \
        return QTest::qExec(&test, argc, argv);     \
    }
