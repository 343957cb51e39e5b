// The picture on storage that answers every call, but slowly, as a slow network share does (a
// FUSE mount that waits a while at each call on the picture): a paint gives up on it within the
// storage budget and the readout says why; the reader reads on by itself, and no paint follows to
// read from it again, until the user acts. Run by slow_storage.sh, from the mount.

#include "GraphicsSession.h"
#include "LoopRounds.h"
#include "PaintCounter.h"
#include "Readers.h"
#include "TestMain.h"
#include "ViewScene.h"

#include "Unit1.h"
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

} // namespace

class SlowStorageTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void aPaintGivesUpOnSlowStorageAndNoneFollows();

private:
    GraphicsSession m_session;
};

void SlowStorageTest::initTestCase()
{
    // Written where the mount takes it from, not through the mount; then every call waits.
    QImage picture(3000, 2000, QImage::Format_RGB888);
    picture.fill(QColor(200, 40, 40));
    QVERIFY(picture.save(qEnvironmentVariable("WORLDPAGE_SOURCE_PICTURE"), "BMP"));
    QFile control(qEnvironmentVariable("WORLDPAGE_STORAGE_CONTROL"));
    QVERIFY(control.open(QIODevice::WriteOnly));
    QVERIFY(control.write(qgetenv("WORLDPAGE_STORAGE_DELAY")) > 0);
}

void SlowStorageTest::aPaintGivesUpOnSlowStorageAndNoneFollows()
{
    const QString tooSlow = QString::fromStdString(Tr("Readout", "the file's storage answers too slowly"));
    TMyPanel* view = scene::OpenMainWindow();
    QVERIFY(view);
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1->Handle()));
    QTRY_VERIFY_WITH_TIMEOUT(readers::Children().size() == 1 && WaitsForRequests(readers::Children().front()), 120000);
    QVERIFY(rounds::AwaitQueuedCalls());
    for (int step = 0; step < 2; ++step) {
        // Drag steps: each waits no longer than the storage budget.
        view->SetXLocation(static_cast<float>(10 + step * 10));
        const int callsBefore = PictureCalls();
        QElapsedTimer painting;
        painting.start();
        scene::RenderView(view);
        qInfo("paint %d returned after %lld ms", step, painting.elapsed());
        const QString readout = QString::fromStdString(view->Hint());
        QVERIFY2(readout.contains(tooSlow), qPrintable(readout));
        // The reader reads on by itself after the paint gave up on it, and answers at last.
        const int callsAfterPaint = PictureCalls();
        QVERIFY(callsAfterPaint > callsBefore);
        QTRY_VERIFY_WITH_TIMEOUT(PictureCalls() > callsAfterPaint, 60000);
        const pid_t reader = readers::Children().value(0);
        QVERIFY(reader > 0);
        PaintCounter counter;
        view->Handle()->installEventFilter(&counter);
        QTRY_VERIFY_WITH_TIMEOUT(WaitsForRequests(reader), 120000);
        // Its late answer taken, no paint follows to read again.
        QVERIFY(rounds::AwaitQueuedCalls());
        QVERIFY(rounds::AwaitRepaint(Form1->Handle()));
        QCOMPARE(counter.paints, 0);
        view->Handle()->removeEventFilter(&counter);
        qInfo("the reader answered %d calls on the picture later", PictureCalls() - callsAfterPaint);
    }
}

WORLDPAGE_TEST_MAIN(SlowStorageTest)
#include "tst_slow_storage.moc"
