// The picture on storage that answers every call, but slowly, as a slow network share does (a
// FUSE mount that waits a while at each call on the picture): a paint gives up on it within the
// storage budget and the readout says why; the reader reads on by itself, and its late answer
// brings one more paint, never a paint after paint. Run by slow_storage.sh, from the mount.

#include "GraphicsSession.h"
#include "LoopRounds.h"
#include "PaintCounter.h"
#include "Readers.h"
#include "TestMain.h"
#include "ViewScene.h"

#include "Unit1.h"
#include "gdiplus/ReaderClient.h"
#include "rtl/Translation.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>

#include <sys/syscall.h>

namespace {

// The reader has answered everything asked of it and waits for the next request.
bool WaitsForRequests(pid_t reader)
{
    QFile call(QString("/proc/%1/syscall").arg(reader));
    return call.open(QIODevice::ReadOnly) && call.readAll().split(' ').value(0) == QByteArray::number(SYS_recvfrom);
}

int PictureCalls()
{
    QFile log(qEnvironmentVariable("WORLDPAGE_PICTURE_CALLS"));
    return log.open(QIODevice::ReadOnly) ? static_cast<int>(log.readAll().count('\n')) : 0;
}

// The control file of the mount: how its picture's calls wait.
bool SetStorage(const QByteArray& how)
{
    QFile control(qEnvironmentVariable("WORLDPAGE_STORAGE_CONTROL"));
    return control.open(QIODevice::WriteOnly) && control.write(how) == how.size();
}

// Written where the mount takes it from, not through the mount.
bool WritePicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB888);
    picture.fill(QColor(200, 40, 40));
    return picture.save(qEnvironmentVariable("WORLDPAGE_SOURCE_PICTURE"), "BMP");
}

QString TooSlow() { return QString::fromStdString(Tr("Readout", "the file's storage answers too slowly")); }

} // namespace

class SlowStorageTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void aLateAnswerBringsOnePaintAndNoMore();
    void aPictureOnStorageThatKeepsWhatItReadIsDrawnOnceRead();

private:
    // The window shown, its reader started and waiting.
    TMyPanel* Open();

    GraphicsSession m_session;
    int m_delay { 0 };
};

void SlowStorageTest::initTestCase()
{
    m_delay = qEnvironmentVariableIntValue("WORLDPAGE_STORAGE_DELAY");
    QVERIFY(m_delay > 0);
}

void SlowStorageTest::cleanup()
{
    scene::CloseMainWindow();
    readers::EndAll();
}

TMyPanel* SlowStorageTest::Open()
{
    TMyPanel* view = scene::OpenMainWindow();
    if (!view)
        return nullptr;
    Form1->Show();
    if (!QTest::qWaitForWindowExposed(Form1->Handle()))
        return nullptr;
    return view;
}

// Until the reader waits for requests and no paint follows: the paints that the first one's late
// answers bring are over.
bool Settled(TMyPanel* view)
{
    for (int round = 0; round < 100; ++round) {
        PaintCounter counter;
        view->Handle()->installEventFilter(&counter);
        const bool waits = QTest::qWaitFor([] { return readers::Children().size() == 1 && WaitsForRequests(readers::Children().front()); }, 120000);
        const bool quiet = waits && rounds::AwaitQueuedCalls() && rounds::AwaitRepaint(Form1->Handle()) && counter.paints == 0;
        view->Handle()->removeEventFilter(&counter);
        if (!waits)
            return false;
        if (quiet && WaitsForRequests(readers::Children().front()))
            return true;
    }
    return false;
}

// On storage that keeps nothing it read: a paint gives up within the storage budget, and the
// readout says why, again at a second paint made at once; the reader reads on, and its late answer
// brings one more paint, which gives up as well; that paint's own late answer brings none.
void SlowStorageTest::aLateAnswerBringsOnePaintAndNoMore()
{
    QVERIFY(WritePicture(3000, 2000));
    QVERIFY(SetStorage(QByteArray::number(m_delay)));
    TMyPanel* view = Open();
    QVERIFY(view);
    QVERIFY(Settled(view));

    PaintCounter counter;
    view->Handle()->installEventFilter(&counter);
    view->SetXLocation(10.0f);
    const int callsBefore = PictureCalls();
    QElapsedTimer painting;
    painting.start();
    QVERIFY(rounds::AwaitRepaint(Form1->Handle()));
    qInfo("the paint was over after %lld ms", painting.elapsed());
    QCOMPARE(counter.paints, 1);
    // Each call waits the delay at least, so a paint that keeps to its budget sees this many at
    // most; a busy machine only makes them fewer.
    const int callsInPaint = PictureCalls() - callsBefore;
    const int mostCalls = static_cast<int>(gdiplus::reader::kStorageBudget.count()) / m_delay + 2;
    QVERIFY2(callsInPaint > 0 && callsInPaint <= mostCalls, qPrintable(QString("%1 calls on the picture in one paint").arg(callsInPaint)));
    QVERIFY2(QString::fromStdString(view->Hint()).contains(TooSlow()), view->Hint().c_str());
    view->SetXLocation(20.0f);
    QVERIFY(rounds::AwaitRepaint(Form1->Handle()));
    QVERIFY2(QString::fromStdString(view->Hint()).contains(TooSlow()), view->Hint().c_str());

    // The late answer's paint, which is given up on too, and its own late answer, which brings none.
    QTRY_VERIFY_WITH_TIMEOUT(counter.paints >= 3, 120000);
    QVERIFY(Settled(view));
    QCOMPARE(counter.paints, 3);
    QVERIFY2(QString::fromStdString(view->Hint()).contains(TooSlow()), view->Hint().c_str());
    view->Handle()->removeEventFilter(&counter);
}

// On storage that keeps what it read, as a network file system does: the picture that the first
// paint gave up on is drawn once the reader has read it, with no input, and nothing paints after.
void SlowStorageTest::aPictureOnStorageThatKeepsWhatItReadIsDrawnOnceRead()
{
    QVERIFY(WritePicture(1000, 1000));
    QVERIFY(SetStorage(QByteArray::number(m_delay) + " cache"));
    TMyPanel* view = Open();
    QVERIFY(view);
    const QString drawn = "(1000 × 1000";
    QTRY_VERIFY_WITH_TIMEOUT(QString::fromStdString(view->Hint()).contains(drawn), 120000);
    PaintCounter counter;
    view->Handle()->installEventFilter(&counter);
    QVERIFY(rounds::AwaitQueuedCalls());
    QVERIFY(rounds::AwaitRepaint(Form1->Handle()));
    QCOMPARE(counter.paints, 0);
    view->Handle()->removeEventFilter(&counter);
}

WORLDPAGE_TEST_MAIN(SlowStorageTest)
#include "tst_slow_storage.moc"
