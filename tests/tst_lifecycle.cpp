// The program's life: the windows go before the graphics session, the desktop session ending
// stops it in order with status 0, and without a display it says so and fails.

#include "SessionEndSignals.h"
#include "TestMain.h"

#include "Program.h"
#include "Unit1.h"
#include "gdiplus/Diagnostics.h"
#include "vcl/Application.h"

#include <QDir>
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
    void saysWhatWasTriedWithoutADisplay_data();
    void saysWhatWasTriedWithoutADisplay();
    void survivesAClosedPipe();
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

void LifecycleTest::saysWhatWasTriedWithoutADisplay_data()
{
    QTest::addColumn<QStringList>("environment"); // NAME=value, or NAME alone to remove it
    QTest::addColumn<QStringList>("said");
    QTest::newRow("nothing set") << QStringList { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" }
                                 << QStringList { "xcb: DISPLAY", "wayland:", "wayland-0" };
    QTest::newRow("no X server there") << QStringList { "DISPLAY=:999", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" }
                                       << QStringList { "xcb: DISPLAY=:999" };
    QTest::newRow("not a display name") << QStringList { "DISPLAY=nonsense", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" }
                                        << QStringList { "xcb: DISPLAY=nonsense" };
    QTest::newRow("dead Wayland socket") << QStringList { "DISPLAY=:999", "WAYLAND_DISPLAY=wayland-dead-socket", "QT_QPA_PLATFORM" }
                                         << QStringList { "wayland-dead-socket", "xcb: DISPLAY=:999" };
    QTest::newRow("Wayland asked, none there") << QStringList { "DISPLAY=:999", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=wayland" }
                                               << QStringList { "wayland:", "wayland-0" };
    QTest::newRow("unknown platform") << QStringList { "QT_QPA_PLATFORM=bogus" } << QStringList { "bogus:", "offscreen" };
}

// Status 1 and what was tried, never Qt's abort and a core.
void LifecycleTest::saysWhatWasTriedWithoutADisplay()
{
    QFETCH(QStringList, environment);
    QFETCH(QStringList, said);
    QProcess program;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert("XDG_RUNTIME_DIR", QDir::tempPath());
    for (const QString& setting : environment) {
        const qsizetype equals = setting.indexOf('=');
        if (equals < 0)
            variables.remove(setting);
        else
            variables.insert(setting.left(equals), setting.mid(equals + 1));
    }
    program.setProcessEnvironment(variables);
    program.start(WORLDPAGE_EXECUTABLE, {});
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    const QString error = QString::fromUtf8(program.readAllStandardError());
    for (const QString& part : said)
        QVERIFY2(error.contains(part), qPrintable(error));
}

// Neither a SIGPIPE sent to it nor writing to a pipe that nobody reads any more ends the program.
void LifecycleTest::survivesAClosedPipe()
{
    QProcess program;
    program.start(WORLDPAGE_EXECUTABLE, {});
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(Catches(program.processId(), SIGTERM), 20000);
    ::kill(static_cast<pid_t>(program.processId()), SIGPIPE);
    QTest::qWait(200);
    QCOMPARE(program.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    // Its message without a display goes to a pipe whose reader has gone: still status 1.
    QProcess shell;
    shell.start("bash", { "-c", "(sleep 0.3; exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \"$0\") 2>&1 | true; "
                                "echo \"${PIPESTATUS[0]}\"",
                            WORLDPAGE_EXECUTABLE });
    QVERIFY(shell.waitForFinished(20000));
    QCOMPARE(shell.readAllStandardOutput().trimmed(), QByteArray("1"));
}

WORLDPAGE_TEST_MAIN(LifecycleTest)
#include "tst_lifecycle.moc"
