// The picture reader, the process of the program's own that makes every file-system call of the
// picture and decodes it: killed, it is reaped and replaced, and the view paints its picture again
// by itself; it runs walled off, with nothing of the program's but its channel.

#include "GraphicsSession.h"
#include "LoopRounds.h"
#include "PaintCounter.h"
#include "Pictures.h"
#include "TestMain.h"
#include "ViewScene.h"

#include "Unit1.h"
#include "vcl/Application.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <filesystem>
#include <system_error>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true; // whose own calls the reader's filter does not know
#else
constexpr bool kAddressSanitizer = false;
#endif

// The processes this one started and has not reaped.
QList<pid_t> Children()
{
    QList<pid_t> children;
    for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile list(QString("/proc/self/task/%1/children").arg(task));
        if (list.open(QIODevice::ReadOnly))
            for (const QByteArray& pid : list.readAll().split(' '))
                if (!pid.trimmed().isEmpty())
                    children << static_cast<pid_t>(pid.trimmed().toInt());
    }
    return children;
}

} // namespace

class PictureReaderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void aKilledReaderIsReapedAndReplaced();
    void theReaderIsWalledOff();

private:
    GraphicsSession m_session;
};

void PictureReaderTest::initTestCase()
{
    if (!QFileInfo::exists("/proc/self/task"))
        QSKIP("needs /proc to find the reader");
    pictures::WriteSolid(pictures::PicturePath(), 7, 5, pictures::FixtureColor());
}

void PictureReaderTest::cleanup()
{
    scene::CloseMainWindow();
}

void PictureReaderTest::aKilledReaderIsReapedAndReplaced()
{
    TMyPanel* view = scene::OpenMainWindow();
    QVERIFY(view);
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1->Handle()));
    PaintCounter counter;
    view->Handle()->installEventFilter(&counter);
    view->Invalidate();
    QTRY_VERIFY_WITH_TIMEOUT(counter.paints > 0, 20000);
    QVERIFY(rounds::AwaitRepaint(Form1->Handle()));
    const QList<pid_t> before = Children();
    QCOMPARE(before.size(), 1);

    for (int death = 1; death <= 3; ++death) {
        counter.paints = 0;
        const pid_t reader = Children().value(0);
        QVERIFY(reader > 0);
        QCOMPARE(::kill(reader, SIGKILL), 0);
        // No input: the view paints again once the reader is gone, and reads through a new one.
        QTRY_VERIFY_WITH_TIMEOUT(counter.paints > 0, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QString("/proc/%1").arg(reader)), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(Children().size(), 1, 20000);
        QVERIFY(Children().front() != reader);
    }
    scene::Expectation expected = scene::ForView(0.0f, 0.0f, 1.0f, pictures::FixtureColor().rgb());
    const QString difference = scene::Compare(scene::RenderView(view), expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(Children().size(), 1);
}

// No new privileges, a system-call filter, and nothing of the program's open but its channel.
void PictureReaderTest::theReaderIsWalledOff()
{
    TMyPanel* view = scene::OpenMainWindow();
    QVERIFY(view);
    const QString difference = scene::Compare(scene::RenderView(view), scene::ForView(0.0f, 0.0f, 1.0f, pictures::FixtureColor().rgb()));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(Children().size(), 1);
    const pid_t reader = Children().front();
    QFile status(QString("/proc/%1/status").arg(reader));
    QVERIFY(status.open(QIODevice::ReadOnly));
    const QByteArray text = status.readAll();
    QVERIFY2(text.contains("\nNoNewPrivs:\t1\n"), text.constData());
    if (!kAddressSanitizer)
        QVERIFY2(text.contains("\nSeccomp:\t2\n"), text.constData());
    // Its descriptors: standard input, output and error on /dev/null, its channel and progress
    // page, the memory it hands pictures over in, the watch of files it has open, and the picture
    // while the program's release of it is still on its way.
    const QStringList descriptors = QDir(QString("/proc/%1/fd").arg(reader)).entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files);
    for (const QString& fd : descriptors) {
        std::error_code error;
        const QString target = QString::fromStdString(std::filesystem::read_symlink(QString("/proc/%1/fd/%2").arg(reader).arg(fd).toStdString(), error).string());
        const bool itsOwn = target == "/dev/null" || target.startsWith("socket:") || target.contains("inotify")
            || target.startsWith("/memfd:progress") || target.startsWith("/memfd:picture")
            || QFileInfo(target) == QFileInfo(pictures::PicturePath());
        QVERIFY2(itsOwn, qPrintable(fd + " -> " + target));
    }
}

WORLDPAGE_TEST_MAIN(PictureReaderTest)
#include "tst_picture_reader.moc"
