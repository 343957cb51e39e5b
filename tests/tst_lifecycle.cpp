// The program's life: the windows go before the graphics session, the desktop session ending
// stops it in order with status 0, and without a display it says so and fails.

#include "SessionEndSignals.h"
#include "TestMain.h"

#include "Program.h"
#include "Unit1.h"
#include "gdiplus/Diagnostics.h"
#include "vcl/Application.h"

#include <QFile>
#include <QProcess>
#include <QTimer>

#include <csignal>

namespace {

// Whether the process has installed a handler for the signal (its SigCgt mask in /proc).
bool Catches(qint64 pid, int signal)
{
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) {
            const quint64 mask = line.mid(7).trimmed().toULongLong(nullptr, 16);
            return (mask >> (signal - 1)) & 1;
        }
    }
    return false;
}

} // namespace

class LifecycleTest : public QObject {
    Q_OBJECT

private slots:
    void windowsGoBeforeTheGraphicsSession();
    void endsInOrderWhenTheSessionEnds_data();
    void endsInOrderWhenTheSessionEnds();
    void saysSoWithoutADisplay();
};

void LifecycleTest::windowsGoBeforeTheGraphicsSession()
{
    bool windowDestroyed = false;
    bool sessionOpenThen = false;
    bool sessionOpenWhileRunning = false;
    QTimer::singleShot(0, [&] {
        QVERIFY(Form1);
        sessionOpenWhileRunning = gdiplus::SessionIsOpen();
        QObject::connect(Form1->Handle(), &QObject::destroyed, [&] {
            windowDestroyed = true;
            sessionOpenThen = gdiplus::SessionIsOpen();
        });
        Form1->Close();
    });

    QCOMPARE(RunProgram(), 0);
    QVERIFY(sessionOpenWhileRunning);
    QVERIFY(windowDestroyed);
    QVERIFY(sessionOpenThen);
    QVERIFY(!gdiplus::SessionIsOpen());
    QCOMPARE(gdiplus::LiveObjectCount(), 0);
    QCOMPARE(Form1, nullptr);
}

void LifecycleTest::endsInOrderWhenTheSessionEnds_data()
{
    session::SessionEndRows();
}

void LifecycleTest::endsInOrderWhenTheSessionEnds()
{
    QFETCH(int, signal);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.start(WORLDPAGE_EXECUTABLE, {});
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(Catches(program.processId(), signal), 20000);

    ::kill(static_cast<pid_t>(program.processId()), signal);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

void LifecycleTest::saysSoWithoutADisplay()
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
    program.setProcessEnvironment(environment);
    program.start(WORLDPAGE_EXECUTABLE, {});
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    QVERIFY(program.readAllStandardError().contains("WAYLAND_DISPLAY"));
}

WORLDPAGE_TEST_MAIN(LifecycleTest)
#include "tst_lifecycle.moc"
