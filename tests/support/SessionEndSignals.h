#pragma once

#include <QTest>

#include <csignal>

namespace session {

// A table of the signals by which a desktop session ends a program, in a column "signal".
inline void SessionEndRows()
{
    QTest::addColumn<int>("signal");

    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGINT") << SIGINT;
}

} // namespace session
