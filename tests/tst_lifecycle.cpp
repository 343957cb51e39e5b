// The program's life: the windows go before the graphics session, the desktop session ending
// stops it in order with status 0, and without a display it says so and fails.

#include "SessionEndSignals.h"
#include "LoopRounds.h"
#include "TestMain.h"

#include "Program.h"
#include "Unit1.h"
#include "gdiplus/Diagnostics.h"
#include "vcl/Application.h"
#include "vcl/SessionEndWatcher.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Whether the process has installed a handler for the signal (its SigCgt mask in /proc).
bool Catches(qint64 pid, int signal)
{
    // /proc/PID/status is read afresh on each call, so a caller can poll while the program starts.
    // A process that has already gone has no such file, and the answer is then false, as it is
    // when no SigCgt line is found.
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) {
            // The mask is hexadecimal, with bit n - 1 standing for signal n. SIGTERM is 15, so a
            // program that catches only it shows 4000, and shifting that right by 14 leaves 1.
            const quint64 mask = line.mid(7).trimmed().toULongLong(nullptr, 16);
            return (mask >> (signal - 1)) & 1;
        }
    }
    return false;
}

} // namespace

// The first two tests call RunProgram() inside this process, so they can look at Form1 and the
// graphics session directly. The others start the built executable or fork a child, because they
// need a real exit status, a signal or an environment of their own. A slot ending in _data fills
// the table for the slot of the same name, which then runs once per row.
class LifecycleTest : public QObject {
    Q_OBJECT

private slots:
    void windowsGoBeforeTheGraphicsSession();
    void controlQEndsItAsTheCloseBoxDoes();
    void endsInOrderWhenTheSessionEnds_data();
    void endsInOrderWhenTheSessionEnds();
    void saysWhatWasTriedWithoutADisplay_data();
    void saysWhatWasTriedWithoutADisplay();
    void survivesAClosedPipe();
    void endsWhenItsLoopDoesNotAnswer_data();
    void endsWhenItsLoopDoesNotAnswer();
    void answersItsCommandLine_data();
    void answersItsCommandLine();
    void saysWhatItCannotDo_data();
    void saysWhatItCannotDo();
};

// The flags are set from callbacks while RunProgram() is on the stack and judged only after it
// returns. Checking the session after the run alone could not show which of the two went first.
void LifecycleTest::windowsGoBeforeTheGraphicsSession()
{
    bool windowDestroyed = false;
    bool sessionOpenThen = false;
    bool sessionOpenWhileRunning = false;
    // Queued before the program starts, this fires when RunProgram() turns its event loop, by
    // which time Form1 has to exist.
    QTimer::singleShot(0, [&] {
        QVERIFY(Form1);
        sessionOpenWhileRunning = gdiplus::SessionIsOpen();
        // QObject emits destroyed from its own destructor, so the session is sampled at the very
        // moment the window goes. The lambda touches only locals of this test, which outlive the
        // run.
        QObject::connect(Form1->Handle(), &QObject::destroyed, [&] {
            windowDestroyed = true;
            sessionOpenThen = gdiplus::SessionIsOpen();
        });
        Form1->Close();
    });

    // This blocks until the Close() above has ended the loop and everything has been torn down.
    QCOMPARE(RunProgram(), 0);
    QVERIFY(sessionOpenWhileRunning);
    QVERIFY(windowDestroyed);
    // Together with the next check this fixes the order: the session was open when the window died
    // and is closed by now. The live object count of 0 then shows that no graphics object
    // outlasted it.
    QVERIFY(sessionOpenThen);
    QVERIFY(!gdiplus::SessionIsOpen());
    QCOMPARE(gdiplus::LiveObjectCount(), 0);
    QCOMPARE(Form1, nullptr);
}

// Pressed wherever the focus is: no control takes the key for itself.
void LifecycleTest::controlQEndsItAsTheCloseBoxDoes()
{
    // RunProgram() is called a second time in this process, so the program must leave nothing
    // behind that stops it from starting again.
    bool windowDestroyed = false;
    QTimer::singleShot(0, [&] {
        QVERIFY(Form1);
        QObject::connect(Form1->Handle(), &QObject::destroyed, [&] { windowDestroyed = true; });
        // Ctrl+W goes first to both controls as a counter-check: another key with the same
        // modifier must leave the window open. sendEvent delivers before it returns, so visibility
        // can be tested straight away.
        for (QWidget* focus : { Form1->ComboBox1->Handle(), Form1->TrackBar1->Handle() }) {
            QKeyEvent other(QEvent::KeyPress, Qt::Key_W, Qt::ControlModifier);
            QApplication::sendEvent(focus, &other);
            QVERIFY(Form1->Handle()->isVisible());
        }
        // The track bar gets the key, not the form, so the test also proves that a focused control
        // lets Ctrl+Q through.
        QTest::keyClick(Form1->TrackBar1->Handle(), Qt::Key_Q, Qt::ControlModifier);
    });
    // Should the key do nothing, the window is closed for it, and the test fails below.
    bool closedForTheTest = false;
    // Without this fallback a key that did nothing would leave RunProgram() waiting for good. The
    // timer may still be pending when the test has passed; Form1 is null by then, so the lambda
    // does not write to a local that no longer exists.
    QTimer::singleShot(5000, [&] {
        if (Form1) {
            closedForTheTest = true;
            Form1->Close();
        }
    });
    QCOMPARE(RunProgram(), 0);
    QVERIFY2(!closedForTheTest, "Ctrl+Q did not close the window");
    QVERIFY(windowDestroyed);
    QCOMPARE(Form1, nullptr);
}

void LifecycleTest::endsInOrderWhenTheSessionEnds_data()
{
    // The rows come from a shared helper, which has to supply the int column "signal" fetched
    // below.
    session::SessionEndRows();
}

void LifecycleTest::endsInOrderWhenTheSessionEnds()
{
    QFETCH(int, signal);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the window open on a machine without a display.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.start(WORLDPAGE_EXECUTABLE, {});
    QVERIFY(program.waitForStarted());
    // A signal sent before the handler is in place would take its default action and kill the
    // program, so the test waits for the very signal of this row.
    QTRY_VERIFY_WITH_TIMEOUT(Catches(program.processId(), signal), 20000);

    ::kill(static_cast<pid_t>(program.processId()), signal);
    QVERIFY(program.waitForFinished(20000));
    // A process killed by a signal reports CrashExit, and its exit code means nothing then, so the
    // kind of exit is checked before the code.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

void LifecycleTest::saysWhatWasTriedWithoutADisplay_data()
{
    QTest::addColumn<QStringList>("environment"); // NAME=value, or NAME alone to remove it
    QTest::addColumn<QStringList>("said");
    // With all three removed, the message still has to name wayland-0, the socket name Wayland
    // falls back to when WAYLAND_DISPLAY is unset.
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
    // DISPLAY is left as the test run has it: a platform name that does not exist must fail
    // whether or not there is a display.
    QTest::newRow("unknown platform") << QStringList { "QT_QPA_PLATFORM=bogus" } << QStringList { "bogus:", "offscreen" };
    // In the user's language.
    const QStringList none { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LC_ALL", "LC_MESSAGES" };
    // LC_ALL and LC_MESSAGES are removed in both language rows because either would take
    // precedence over LANG.
    QTest::newRow("in English") << (none + QStringList { "LANG=C.UTF-8" })
                                << QStringList { "worldpage: there is no display to show the window on.", "xcb: DISPLAY is not set",
                                       "set QT_QPA_PLATFORM=offscreen" };
    QTest::newRow("in Japanese") << (none + QStringList { "LANG=ja_JP.UTF-8" })
                                 << QStringList { "worldpage: ウィンドウを表示するディスプレイがありません。", "xcb: DISPLAY が設定されていません",
                                        "QT_QPA_PLATFORM=offscreen を付けます" };
}

// Status 1 and what was tried, never Qt's abort and a core.
void LifecycleTest::saysWhatWasTriedWithoutADisplay()
{
    QFETCH(QStringList, environment);
    QFETCH(QStringList, said);
    QProcess program;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    // Wayland sockets are looked up in XDG_RUNTIME_DIR. Pointing it away from the user's own
    // folder keeps a running desktop from being found through the default name.
    variables.insert("XDG_RUNTIME_DIR", QDir::tempPath());
    for (const QString& setting : environment) {
        // Split at the first equals sign: in "DISPLAY=:999" it is at 7, giving the name "DISPLAY"
        // and the value ":999". A bare name gives -1 and is removed.
        const qsizetype equals = setting.indexOf('=');
        if (equals < 0)
            variables.remove(setting);
        else
            variables.insert(setting.left(equals), setting.mid(equals + 1));
    }
    program.setProcessEnvironment(variables);
    program.start(WORLDPAGE_EXECUTABLE, {});
    QVERIFY(program.waitForFinished(20000));
    // An abort would show here as CrashExit, before the status is looked at.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    const QString error = QString::fromUtf8(program.readAllStandardError());
    // Only fragments are required, so the wording around them may change; a failure prints the
    // whole message.
    for (const QString& part : said)
        QVERIFY2(error.contains(part), qPrintable(error));
}

// Neither a SIGPIPE sent to it nor writing to a pipe that nobody reads any more ends the program.
void LifecycleTest::survivesAClosedPipe()
{
    QProcess program;
    program.start(WORLDPAGE_EXECUTABLE, {});
    QVERIFY(program.waitForStarted());
    // The wait matters for SIGTERM, which must end the program in order with status 0 here.
    // SIGPIPE is 13 and SIGTERM 15, which gives the order described below.
    QTRY_VERIFY_WITH_TIMEOUT(Catches(program.processId(), SIGTERM), 20000);
    // Pending together, the lower-numbered signal is taken first: a SIGPIPE that ended the
    // program would end it before SIGTERM could.
    ::kill(static_cast<pid_t>(program.processId()), SIGPIPE);
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    // Its message without a display goes to a pipe whose reader has gone: still status 1.
    QProcess shell;
    // The reader, true, exits at once, and the 0.3 second sleep lets it go before the program
    // writes. exec puts the program in the subshell's place, so PIPESTATUS[0] is the program's own
    // status; death by SIGPIPE would show as 141, that is 128 + 13.
    shell.start("bash", { "-c", "(sleep 0.3; exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \"$0\") 2>&1 | true; "
                                "echo \"${PIPESTATUS[0]}\"",
                            WORLDPAGE_EXECUTABLE });
    QVERIFY(shell.waitForFinished(20000));
    QCOMPARE(shell.readAllStandardOutput().trimmed(), QByteArray("1"));
}

void LifecycleTest::endsWhenItsLoopDoesNotAnswer_data()
{
    QTest::addColumn<int>("signalCount");
    // With one signal the child has to end by the time limit; with two, the second one ends it.
    QTest::newRow("one signal, then nothing answers") << 1;
    QTest::newRow("a second signal") << 2;
}

// A loop held by something that never returns still lets the session end the program: a second
// after the signal, or at once at a second one, with status 0. The child below never turns its
// loop, and would end with status 3 after a minute.
void LifecycleTest::endsWhenItsLoopDoesNotAnswer()
{
    QFETCH(int, signalCount);
    // A fork is used instead of the executable because the child must hold its loop on purpose,
    // which the real program gives no way to ask for.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    // Each way out of the child has its own status: 4 if the watcher's callback ran, 3 if nothing
    // ended it within the minute. Both use _exit, which skips exit handlers and does not flush
    // output buffers copied from the parent, so the test's own report is not written twice.
    if (child == 0) {
        SessionEndWatcher watcher([] { ::_exit(4); });
        for (int i = 0; i < signalCount; ++i)
            ::raise(SIGTERM);
        ::sleep(60);
        ::_exit(3);
    }
    int status = 0;
    // This wait has no time limit of its own; the child's minute of sleep bounds it.
    QCOMPARE(::waitpid(child, &status, 0), child);
    // The message shows the raw wait status, which still holds the signal number if the child was
    // killed.
    QVERIFY2(WIFEXITED(status), qPrintable(QString("status %1").arg(status)));
    QCOMPARE(WEXITSTATUS(status), 0);
}

// An empty output or error column means that nothing at all may be printed there. Otherwise output
// is the start of standard output, and error is a part of standard error. The long argument below
// has 100002 characters, of which the message may quote the first 64, two dashes and 62 letters,
// followed by three dots.
void LifecycleTest::answersItsCommandLine_data()
{
    QTest::addColumn<QStringList>("locale"); // NAME=VALUE; the other locale variables unset
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("status"); // -1: the window opens, and SIGTERM ends it with 0

    const QString usage = "Usage: worldpage [OPTION]...";
    const QString usageInJapanese = "使い方: worldpage [オプション]...";
    const QString hint = "Try 'worldpage --help' for more information.";
    const QStringList english { "LANG=C.UTF-8" };
    QTest::newRow("--help") << english << QStringList { "--help" } << usage << "" << 0;
    QTest::newRow("-h") << english << QStringList { "-h" } << usage << "" << 0;
    QTest::newRow("--version") << english << QStringList { "--version" } << "worldpage 1.0.0\n" << "" << 0;
    QTest::newRow("-v") << english << QStringList { "-v" } << "worldpage 1.0.0\n" << "" << 0;
    // Qt's options come before --help, one with its value as a separate argument and one joined by
    // an equals sign. The parser has to step over both forms, and must not open the xcb platform,
    // since no display is set.
    QTest::newRow("help after Qt's options") << english << QStringList { "-platform", "xcb", "-style=fusion", "--help" } << usage << "" << 0;
    QTest::newRow("unknown option") << english << QStringList { "--no-such-option" } << ""
                                    << "worldpage: unrecognised option '--no-such-option'\n" + hint << 2;
    QTest::newRow("unknown short option") << english << QStringList { "-x" } << "" << "worldpage: unrecognised option '-x'" << 2;
    QTest::newRow("a file name") << english << QStringList { "picture.png" } << "" << "worldpage: unexpected argument 'picture.png'" << 2;
    QTest::newRow("Qt's option without its value") << english << QStringList { "-style" } << "" << "option '-style' needs a value" << 2;
    // These rows expect the window to open with both streams empty, so a warning about an option
    // would fail them.
    QTest::newRow("Qt's own options") << english << QStringList { "-platform", "offscreen", "-style", "fusion", "-reverse" } << "" << "" << -1;
    QTest::newRow("Qt's options with two dashes") << english << QStringList { "--platform", "offscreen", "--style=fusion" } << "" << "" << -1;
    QTest::newRow("a value joined where Qt takes none") << english << QStringList { "--platform=offscreen" } << ""
                                                        << "unrecognised option '--platform=offscreen'" << 2;
    // "--" ends the options: alone it asks nothing, and what follows it is no option.
    QTest::newRow("-- alone") << english << QStringList { "--" } << "" << "" << -1;
    QTest::newRow("an option after --") << english << QStringList { "--", "--help" } << "" << "worldpage: unexpected argument '--help'" << 2;
    QTest::newRow("-- after Qt's options") << english << QStringList { "-platform", "offscreen", "--" } << "" << "" << -1;
    // An argument is quoted a line's worth at most.
    QTest::newRow("a long argument") << english << QStringList { "--" + QString(100000, 'x') } << ""
                                     << "unrecognised option '--" + QString(62, 'x') + "...'\n" + hint << 2;

    // The language as gettext picks it. The version is the same in every language.
    const QStringList japanese { "LANG=ja_JP.UTF-8" };
    QTest::newRow("--help in Japanese") << japanese << QStringList { "--help" } << usageInJapanese << "" << 0;
    QTest::newRow("--version in Japanese") << japanese << QStringList { "--version" } << "worldpage 1.0.0\n" << "" << 0;
    QTest::newRow("unknown option in Japanese") << japanese << QStringList { "-x" } << ""
                                                << "worldpage: '-x' というオプションはありません\n詳しくは 'worldpage --help' を見てください。" << 2;
    // C.UTF-8 does not count as the C locale here, so LANGUAGE is heeded; the row with plain
    // LANG=C below expects the opposite.
    QTest::newRow("LANGUAGE over LANG") << QStringList { "LANG=C.UTF-8", "LANGUAGE=ja" } << QStringList { "--help" } << usageInJapanese << "" << 0;
    // There is no German text, so de is passed over and ja is taken before en is reached.
    QTest::newRow("LANGUAGE's first language we have") << QStringList { "LANG=C.UTF-8", "LANGUAGE=de:ja:en" } << QStringList { "--help" } << usageInJapanese << "" << 0;
    // en_GB is met by the built-in English, so the search stops there and never gets to ja.
    QTest::newRow("English first in LANGUAGE") << QStringList { "LANG=ja_JP.UTF-8", "LANGUAGE=en_GB:ja" } << QStringList { "--help" } << usage << "" << 0;
    QTest::newRow("LANGUAGE ignored under C") << QStringList { "LANG=C", "LANGUAGE=ja" } << QStringList { "--help" } << usage << "" << 0;
    // LC_ALL wins even though its language has no translation: the answer is English, not the
    // Japanese that LANG names.
    QTest::newRow("LC_ALL over LANG") << QStringList { "LANG=ja_JP.UTF-8", "LC_ALL=de_DE.UTF-8" } << QStringList { "--help" } << usage << "" << 0;
    QTest::newRow("LC_MESSAGES over LANG") << QStringList { "LANG=de_DE.UTF-8", "LC_MESSAGES=ja_JP.UTF-8" } << QStringList { "--help" } << usageInJapanese << "" << 0;
    QTest::newRow("LC_ALL over LC_MESSAGES") << QStringList { "LC_MESSAGES=ja_JP.UTF-8", "LC_ALL=C.UTF-8" } << QStringList { "--help" } << usage << "" << 0;
    // Japanese is given only where the locale names UTF-8. EUC-JP here, and no character set in
    // the next row, both fall back to English.
    QTest::newRow("Japanese on an EUC-JP terminal") << QStringList { "LANG=ja_JP.eucJP" } << QStringList { "--help" } << usage << "" << 0;
    QTest::newRow("Japanese, the character set unnamed") << QStringList { "LANG=ja_JP" } << QStringList { "--help" } << usage << "" << 0;
    QTest::newRow("Japanese, utf8 spelt short") << QStringList { "LANG=ja_JP.utf8" } << QStringList { "--help" } << usageInJapanese << "" << 0;
}

// GNU conventions, answered before any display is asked for: no display is set for the answers.
void LifecycleTest::answersItsCommandLine()
{
    QFETCH(QStringList, locale);
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QFETCH(QString, error);
    QFETCH(int, status);
    QProcess program;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    // Clearing every locale variable first keeps the language of whoever runs the tests from
    // deciding the result.
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANG", "LANGUAGE" })
        variables.remove(name);
    // The second section runs to the end of the string, so "LANGUAGE=de:ja:en" gives the value
    // "de:ja:en".
    for (const QString& assignment : locale)
        variables.insert(assignment.section('=', 0, 0), assignment.section('=', 1));
    // A new, empty folder holds no Wayland socket, so no display can be found by its default name.
    QTemporaryDir runtime;
    variables.insert("XDG_RUNTIME_DIR", runtime.path());
    // Only rows that open the window get a platform. In the others, a program that looked for a
    // display before answering would fail with another status or message.
    if (status < 0)
        variables.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(variables);
    program.start(WORLDPAGE_EXECUTABLE, arguments);
    if (status < 0) {
        QVERIFY(program.waitForStarted());
        // The handler shows that start-up has got far enough for SIGTERM to end the program in
        // order.
        QTRY_VERIFY_WITH_TIMEOUT(Catches(program.processId(), SIGTERM), 20000);
        QCOMPARE(program.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        // The expected status is replaced so that the checks below serve both kinds of row.
        status = 0;
    }
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    const QString printed = QString::fromUtf8(program.readAllStandardOutput());
    const QString said = QString::fromUtf8(program.readAllStandardError());
    // Standard error goes into the failure message, since it usually tells why the status differs.
    QVERIFY2(program.exitCode() == status, qPrintable(QString("status %1: %2").arg(program.exitCode()).arg(said)));
    QVERIFY2(output.isEmpty() ? printed.isEmpty() : printed.startsWith(output), qPrintable(printed));
    QVERIFY2(error.isEmpty() ? said.isEmpty() : said.contains(error), qPrintable(said));
}

// What a shell can give that QProcess cannot: bytes that are no text, and an output that takes
// nothing.
void LifecycleTest::saysWhatItCannotDo_data()
{
    QTest::addColumn<QString>("command"); // "$0" is the program
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error"); // all of standard error

    // Every write to /dev/full fails with "no space left", so success may be reported only once
    // the output has really been written. exec makes the shell's exit status the program's own.
    QTest::newRow("--help onto a full disk") << "exec \"$0\" --help >/dev/full" << 1 << "worldpage: write error: No space left on device\n";
    QTest::newRow("--version onto a full disk") << "exec \"$0\" --version >/dev/full" << 1 << "worldpage: write error: No space left on device\n";
    // ">&-" starts the program with descriptor 1 closed, so the write fails with a different error
    // from the full disk.
    QTest::newRow("--help, its output closed") << "exec \"$0\" --help >&-" << 1 << "worldpage: write error: Bad file descriptor\n";
    // Only the program's own words are translated; the system's reason is expected in English.
    QTest::newRow("a write error in Japanese") << "LANG=ja_JP.UTF-8 exec \"$0\" --help >/dev/full" << 1 << "worldpage: 書き込みエラー: No space left on device\n";
    // printf turns octal 377 and 033 into the bytes FF and 1B. The first is not valid UTF-8 and
    // the second is the escape character, and both must come out as visible \x codes instead of
    // reaching the terminal raw.
    QTest::newRow("bytes that are not UTF-8") << "exec \"$0\" \"$(printf 'a\\377b\\033c')\"" << 2
                                              << "worldpage: unexpected argument 'a\\xFFb\\x1Bc'\nTry 'worldpage --help' for more information.\n";
}

void LifecycleTest::saysWhatItCannotDo()
{
    QFETCH(QString, command);
    QFETCH(int, status);
    QFETCH(QString, error);
    QProcess shell;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "LC_ALL", "LC_MESSAGES", "LANGUAGE" })
        variables.remove(name);
    // English is the base for every row; a command may set LANG again for itself, as the Japanese
    // one does.
    variables.insert("LANG", "C.UTF-8");
    shell.setProcessEnvironment(variables);
    // With bash -c, the argument after the command becomes $0, so the path needs no quoting inside
    // the command text.
    shell.start("bash", { "-c", command, WORLDPAGE_EXECUTABLE });
    QVERIFY(shell.waitForFinished(20000));
    QCOMPARE(shell.exitCode(), status);
    // Compared whole, not in part: an extra line from the shell or from Qt fails the row too.
    QCOMPARE(QString::fromUtf8(shell.readAllStandardError()), error);
}

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
WORLDPAGE_TEST_MAIN(LifecycleTest)
#include "tst_lifecycle.moc"
