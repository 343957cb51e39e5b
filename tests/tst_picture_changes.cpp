// Another process rewriting the picture while the view paints it: truncating it, growing it back,
// rewriting it in place (with its times put back, too), replacing it by rename, deleting it, or putting a pipe, a folder or a
// link in its place. Every paint shows the old picture, the new one or none (the outline alone),
// and once the writer stops, the next paint shows the last picture it wrote. One exception: a
// writer held up between two writes of a rewrite in place that does not truncate leaves a whole
// file, half old and half new, for as long as it is held up; a paint that meets it then shows it
// as it stands, as any reader would.

#include "GraphicsSession.h"
#include "Pictures.h"
#include "LoopRounds.h"
#include "PaintCounter.h"
#include "TestMain.h"
#include "ViewScene.h"

#include "Unit1.h"
#include "gdiplus/Diagnostics.h"
#include "gdiplus/reader/FileSnapshot.h"
#include "vcl/Application.h"

#include <QAccessible>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QImage>
#include <QScopeGuard>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Encoded(QSize size, QColor color, const char* format)
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Writes in pieces, as a copying tool does, so that a reader can meet the file half written.
void WriteAll(int descriptor, const QByteArray& bytes)
{
    constexpr qsizetype kPiece = 64 * 1024;
    for (qsizetype at = 0; at < bytes.size(); at += kPiece) {
        const auto length = static_cast<std::size_t>(std::min(kPiece, bytes.size() - at));
        if (::write(descriptor, bytes.constData() + at, length) != static_cast<ssize_t>(length))
            return;
    }
}

void WriteFile(const QByteArray& path, const QByteArray& bytes, int flags)
{
    const int descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | flags, 0644);
    if (descriptor < 0)
        return;
    WriteAll(descriptor, bytes);
    ::close(descriptor);
}

// Rewrites the file where it is and then puts its times back as they were, as `cp -p` (which
// truncates first) and `rsync --inplace -t` (which does not) leave it: only the change time
// tells that the bytes are new.
void RewriteKeepingTimes(const QByteArray& path, const QByteArray& bytes, int flags)
{
    struct stat before {};
    if (::stat(path.constData(), &before) != 0)
        return;
    const int descriptor = ::open(path.constData(), O_WRONLY | flags);
    if (descriptor < 0)
        return;
    WriteAll(descriptor, bytes);
    const timespec times[2] = { before.st_atim, before.st_mtim };
    ::futimens(descriptor, times);
    ::close(descriptor);
}

// Rewrites in place without truncating begun and ended: while one is under way, the file may stand
// half rewritten.
std::atomic<int> inPlaceBegun { 0 };
std::atomic<int> inPlaceEnded { 0 };

// One of the ways a picture gets replaced, each ending with the whole of `bytes` in its place.
void Replace(int way, const QByteArray& path, const QByteArray& bytes)
{
    switch (way) {
    case 0: // copied over in place: truncated, then written
        WriteFile(path, bytes, O_TRUNC);
        break;
    case 1: { // cut short, then grown back and rewritten without truncating
        const int descriptor = ::open(path.constData(), O_WRONLY | O_CREAT, 0644);
        if (descriptor < 0)
            break;
        if (::ftruncate(descriptor, bytes.size() / 3) == 0)
            WriteAll(descriptor, bytes);
        ::close(descriptor);
        break;
    }
    case 2: // saved beside, then renamed over
        WriteFile(path + ".new", bytes, O_TRUNC);
        ::rename((path + ".new").constData(), path.constData());
        break;
    case 3: // deleted, then written anew
        ::unlink(path.constData());
        WriteFile(path, bytes, O_TRUNC);
        break;
    case 4: // a pipe for a moment
        ::unlink(path.constData());
        ::mkfifo(path.constData(), 0600);
        ::unlink(path.constData());
        WriteFile(path, bytes, O_TRUNC);
        break;
    case 5: // a folder for a moment
        ::unlink(path.constData());
        ::mkdir(path.constData(), 0700);
        ::rmdir(path.constData());
        WriteFile(path, bytes, O_TRUNC);
        break;
    case 6: // a link to an endless device for a moment
        ::unlink(path.constData());
        if (::symlink("/dev/zero", path.constData()) == 0)
            ::unlink(path.constData());
        WriteFile(path, bytes, O_TRUNC);
        break;
    case 7: // copied over with its times kept
        RewriteKeepingTimes(path, bytes, O_TRUNC);
        break;
    case 8: // overwritten in place with its times kept
        ++inPlaceBegun;
        RewriteKeepingTimes(path, bytes, 0);
        ++inPlaceEnded;
        break;
    }
}
constexpr int kWaysToReplace = 9;

} // namespace

class PictureChangesTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void aPictureRewrittenDuringPaintsIsOldNewOrNone_data();
    void aPictureRewrittenDuringPaintsIsOldNewOrNone();
    void aRewriteWithItsTimesPutBackIsSeen_data();
    void aRewriteWithItsTimesPutBackIsSeen();
    void theViewFollowsItsFile_data();
    void theViewFollowsItsFile();
    void aPaintThatMetAWriteIsFollowedByTheSettledFile();
    void aWriterStillAtWorkPostponesThePaint();
    void aChainOfLinksIsFollowedThroughEveryLink_data();
    void aChainOfLinksIsFollowedThroughEveryLink();

private:
    GraphicsSession m_session;
};

namespace {

// The readout, as screen readers read it: it names the picture that the last paint drew.
QString Readout(TMyPanel* view)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view->Handle());
    return accessible ? accessible->text(QAccessible::Description) : QString();
}

// The main window shown, with its view's first paint of the 7 x 5 picture read out; the picture
// written at target, with a symbolic link to it in the picture's place, where there is a target.
TMyPanel* ShowWindowWithPicture(const QString& target = {})
{
    if (target.isEmpty()) {
        pictures::WriteSolid(pictures::PicturePath(), 7, 5, Qt::red);
    } else {
        pictures::WriteSolid(target, 7, 5, Qt::red);
        pictures::Remove(pictures::PicturePath());
        if (!QFile::link(target, pictures::PicturePath()))
            return nullptr;
    }
    TMyPanel* view = scene::OpenMainWindow();
    if (!view)
        return nullptr;
    Form1->Show();
    if (!QTest::qWaitForWindowExposed(Form1->Handle()) || !QTest::qWaitFor([&] { return Readout(view).contains("7 × 5"); }, 20000))
        return nullptr;
    return view;
}

} // namespace

void PictureChangesTest::cleanup()
{
    scene::CloseMainWindow();
    pictures::Remove(pictures::PicturePath());
}

void PictureChangesTest::aPictureRewrittenDuringPaintsIsOldNewOrNone_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<float>("scale");
    QTest::addColumn<int>("paints");

    // Large enough that only the rows a paint samples are read; small enough to be copied whole.
    QTest::newRow("big BMP, rows sampled where they lie") << QSize(2400, 1800) << QByteArray("BMP") << 1.0f << 1500;
    QTest::newRow("big BMP at scale 3") << QSize(2400, 1800) << QByteArray("BMP") << 3.0f << 500;
    QTest::newRow("small BMP, copied upright") << QSize(48, 40) << QByteArray("BMP") << 1.5f << 3000;
    QTest::newRow("PNG, decoded from memory") << QSize(48, 40) << QByteArray("PNG") << 1.5f << 3000;
}

void PictureChangesTest::aPictureRewrittenDuringPaintsIsOldNewOrNone()
{
    QFETCH(QSize, size);
    QFETCH(QByteArray, format);
    QFETCH(float, scale);
    QFETCH(int, paints);

    const QColor colors[2] = { QColor(200, 40, 40), QColor(30, 90, 210) };
    const QByteArray files[2] = { Encoded(size, colors[0], format), Encoded(size, colors[1], format) };
    const QByteArray path = QFile::encodeName(pictures::PicturePath());
    pictures::WriteBytes(pictures::PicturePath(), files[0]);

    TMyPanel* view = scene::OpenMainWindow();
    QVERIFY(view);
    view->SetScale(scale);
    QImage rendered;
    scene::RenderViewInto(view, rendered);
    scene::Expectation none = scene::ForView(0, 0, scale, 0);
    none.picture = false;
    const QImage expected[3] = {
        scene::ExpectedImage(rendered, scene::ForView(0, 0, scale, colors[0].rgb())),
        scene::ExpectedImage(rendered, scene::ForView(0, 0, scale, colors[1].rgb())),
        scene::ExpectedImage(rendered, none),
    };
    QCOMPARE(rendered, expected[0]);

    std::atomic<bool> stop { false };
    std::atomic<int> lastWritten { 0 };
    std::thread writer([&] {
        for (int step = 1; !stop; ++step) {
            Replace(step % kWaysToReplace, path, files[step % 2]);
            lastWritten = step % 2;
        }
    });
    int shown[3] = { 0, 0, 0 };
    int halfRewritten = 0;
    QString fault;
    for (int paint = 0; paint < paints && fault.isEmpty(); ++paint) {
        const int endedBefore = inPlaceEnded;
        const int begunBefore = inPlaceBegun;
        scene::RenderViewInto(view, rendered);
        const bool rewriteUnderWay = endedBefore < begunBefore || inPlaceBegun > begunBefore;
        const auto match = std::find(std::begin(expected), std::end(expected), rendered);
        if (match != std::end(expected))
            ++shown[match - std::begin(expected)];
        else if (rewriteUnderWay)
            ++halfRewritten;
        else
            fault = QString("paint %1 is neither picture nor the outline alone: ").arg(paint)
                + scene::Compare(rendered, scene::ForView(0, 0, scale, colors[0].rgb()));
    }
    stop = true;
    writer.join();
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(gdiplus::LiveObjectCount(), 0);
    qInfo("old or new picture %d times, the outline alone %d times, during a rewrite in place neither %d times",
        shown[0] + shown[1], shown[2], halfRewritten);

    scene::RenderViewInto(view, rendered);
    QCOMPARE(rendered, expected[lastWritten]);
}

void PictureChangesTest::aRewriteWithItsTimesPutBackIsSeen_data()
{
    QTest::addColumn<int>("flags");
    QTest::newRow("copied over, as cp -p does") << int(O_TRUNC);
    QTest::newRow("overwritten in place, as rsync --inplace -t does") << 0;
}

// The rewrite comes between a read and the check after it, where a paint could meet it: the
// size and the modification time are as they were. Reading rows after it fails too. Reading rows
// tells it too, without a check of its own.
void PictureChangesTest::aRewriteWithItsTimesPutBackIsSeen()
{
    QFETCH(int, flags);
    const QByteArray path = QFile::encodeName(pictures::PicturePath());
    const QSize size(48, 40);
    pictures::WriteBytes(pictures::PicturePath(), Encoded(size, QColor(200, 40, 40), "BMP"));
    struct stat written {};
    QCOMPARE(::stat(path.constData(), &written), 0);

    gdiplus::FileSnapshot snapshot;
    QCOMPARE(snapshot.Open(path.toStdString()), Ok);
    char first[2] = {};
    QVERIFY(snapshot.ReadAt(0, first, sizeof first));
    QVERIFY(snapshot.Unchanged());
    RewriteKeepingTimes(path, Encoded(size, QColor(30, 90, 210), "BMP"), flags);

    struct stat rewritten {};
    QCOMPARE(::stat(path.constData(), &rewritten), 0);
    QCOMPARE(rewritten.st_size, written.st_size);
    QCOMPARE(rewritten.st_mtim.tv_sec, written.st_mtim.tv_sec);
    QCOMPARE(rewritten.st_mtim.tv_nsec, written.st_mtim.tv_nsec);
    const std::vector<std::uint64_t> firstRow { 54 };
    QVERIFY(!snapshot.ReadRows(firstRow, 0, 3, [](std::size_t, const unsigned char*) {}));
    QVERIFY(!snapshot.Unchanged());
}

void PictureChangesTest::theViewFollowsItsFile_data()
{
    QTest::addColumn<int>("way"); // of Replace; -1: removed, then written anew
    QTest::addColumn<bool>("linked"); // the picture a link into another folder, its target changed
    QTest::newRow("copied over in place") << 0 << false;
    QTest::newRow("cut short and rewritten in place") << 1 << false;
    QTest::newRow("renamed over") << 2 << false;
    QTest::newRow("deleted and written anew") << 3 << false;
    QTest::newRow("a pipe for a moment") << 4 << false;
    QTest::newRow("a link to a device for a moment") << 6 << false;
    QTest::newRow("rewritten in place, its times put back") << 8 << false;
    QTest::newRow("removed, then created") << -1 << false;
    QTest::newRow("linked, its target copied over in place") << 0 << true;
    QTest::newRow("linked, its target renamed over") << 2 << true;
    QTest::newRow("linked, its target deleted and written anew") << 3 << true;
    QTest::newRow("linked, its target removed, then created") << -1 << true;
}

// With no input at all, the view paints again once its file has settled after a change: once,
// not over and over; a change to another file of the folder paints nothing.
void PictureChangesTest::theViewFollowsItsFile()
{
    QFETCH(int, way);
    QFETCH(bool, linked);
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString changed = linked ? elsewhere.filePath("pic.bmp") : pictures::PicturePath();
    TMyPanel* view = ShowWindowWithPicture(linked ? changed : QString());
    QVERIFY(view);
    // Every paint of the window's showing done, and no change of an earlier case waiting to settle
    // (a folder gone): what paints next, the change alone asks for.
    QTRY_VERIFY_WITH_TIMEOUT(!gdiplus::PictureSettlesAt(), 20000);
    QVERIFY(rounds::AwaitRepaint(Form1->Handle()));
    const QByteArray path = QFile::encodeName(changed);
    const QByteArray next = Encoded(QSize(9, 3), Qt::blue, "BMP");
    if (way < 0) {
        QVERIFY(::unlink(path.constData()) == 0);
        QTRY_VERIFY_WITH_TIMEOUT(!Readout(view).contains("7 × 5"), 20000);
        WriteFile(path, next, O_TRUNC);
    } else {
        Replace(way, path, next);
    }
    QTRY_VERIFY2_WITH_TIMEOUT(Readout(view).contains("9 × 3"), qPrintable(Readout(view)), 20000);

    PaintCounter counter;
    view->Handle()->installEventFilter(&counter);
    QVERIFY(rounds::AwaitRepaint(Form1->Handle()));
    QCOMPARE(counter.paints, 0);
    const QString difference = scene::Compare(scene::RenderView(view), scene::ForView(0.0f, 0.0f, 1.0f, QColor(Qt::blue).rgb()));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    // Once no change anywhere waits to settle (a folder of an earlier case may have gone): the kernel
    // tells of the write before it returns, and the loop takes the news in its next round.
    QTRY_VERIFY_WITH_TIMEOUT(!gdiplus::PictureSettlesAt(), 20000);
    WriteFile(QFile::encodeName(QFileInfo(changed).dir().filePath("another file")), "news", O_TRUNC);
    QVERIFY(rounds::AwaitQueuedCalls());
    QVERIFY2(!gdiplus::PictureSettlesAt(), "a change to another file of the folder waits to paint the view");
}

void PictureChangesTest::aChainOfLinksIsFollowedThroughEveryLink_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("the link in the middle pointed elsewhere") << "middle";
    QTest::newRow("the last link pointed elsewhere") << "last";
    QTest::newRow("the file at the end removed, then created") << "recreated";
    QTest::newRow("the file at the end renamed over") << "renamed";
}

// The picture a link to a link to a link, each relative to its own folder, the file at the end in
// a folder whose name begins with the picture's own folder's: changed anywhere along the chain, the
// view paints the file the chain now leads to, with no input.
void PictureChangesTest::aChainOfLinksIsFollowedThroughEveryLink()
{
    QFETCH(QString, change);
    QTemporaryDir links;
    QVERIFY(links.isValid());
    const QString own = QFileInfo(pictures::PicturePath()).absolutePath();
    const QString sibling = own + "2";
    QVERIFY(QDir().mkpath(sibling));
    const auto cleanSibling = qScopeGuard([&] { QDir(sibling).removeRecursively(); });
    QVERIFY(QDir().mkpath(links.filePath("d2")) && QDir().mkpath(links.filePath("d3")));
    pictures::WriteSolid(sibling + "/pic.bmp", 7, 5, Qt::red);
    pictures::WriteSolid(sibling + "/other.bmp", 9, 3, Qt::blue);
    const QString last = links.filePath("d3/l3");
    const QString middle = links.filePath("d2/l2");
    QVERIFY(QFile::link(QDir(links.filePath("d3")).relativeFilePath(sibling + "/pic.bmp"), last));
    QVERIFY(::symlink("../d3/l3", QFile::encodeName(middle).constData()) == 0);
    pictures::Remove(pictures::PicturePath());
    QVERIFY(QFile::link(middle, pictures::PicturePath()));
    TMyPanel* view = scene::OpenMainWindow();
    QVERIFY(view);
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1->Handle()));
    QTRY_VERIFY2_WITH_TIMEOUT(Readout(view).contains("7 × 5"), qPrintable(Readout(view)), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!gdiplus::PictureSettlesAt(), 20000);
    QVERIFY(rounds::AwaitRepaint(Form1->Handle()));

    const auto repoint = [](const QString& link, const QByteArray& to) {
        const QByteArray path = QFile::encodeName(link);
        return ::unlink(path.constData()) == 0 && ::symlink(to.constData(), path.constData()) == 0;
    };
    if (change == "middle") {
        QVERIFY(QDir().mkpath(links.filePath("d4")));
        QVERIFY(QFile::link(QDir(links.filePath("d4")).relativeFilePath(sibling + "/other.bmp"), links.filePath("d4/l4")));
        QVERIFY(repoint(middle, "../d4/l4"));
    } else if (change == "last") {
        QVERIFY(repoint(last, QFile::encodeName(QDir(links.filePath("d3")).relativeFilePath(sibling + "/other.bmp"))));
    } else if (change == "recreated") {
        QVERIFY(QFile::remove(sibling + "/pic.bmp"));
        QTRY_VERIFY_WITH_TIMEOUT(!Readout(view).contains("7 × 5"), 20000);
        QVERIFY(QFile::copy(sibling + "/other.bmp", sibling + "/pic.bmp"));
    } else {
        QVERIFY(::rename(QFile::encodeName(sibling + "/other.bmp").constData(), QFile::encodeName(sibling + "/pic.bmp").constData()) == 0);
    }
    QTRY_VERIFY2_WITH_TIMEOUT(Readout(view).contains("9 × 3"), qPrintable(Readout(view)), 20000);
    const QString difference = scene::Compare(scene::RenderView(view), scene::ForView(0.0f, 0.0f, 1.0f, QColor(Qt::blue).rgb()));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// A writer that writes its file in pieces postpones the paint with every piece: the wait for the
// file to settle starts afresh, and the paint comes after the last piece.
void PictureChangesTest::aWriterStillAtWorkPostponesThePaint()
{
    TMyPanel* view = ShowWindowWithPicture();
    QVERIFY(view);
    const QByteArray next = Encoded(QSize(9, 3), Qt::blue, "BMP");
    const int file = ::open(QFile::encodeName(pictures::PicturePath()).constData(), O_WRONLY | O_TRUNC);
    QVERIFY(file >= 0);
    std::optional<std::chrono::steady_clock::time_point> settles;
    for (qsizetype written = 0; written < next.size(); written += 16) {
        QCOMPARE(::write(file, next.constData() + written, std::min<qsizetype>(16, next.size() - written)),
            std::min<qsizetype>(16, next.size() - written));
        QVERIFY(rounds::AwaitQueuedCalls());
        // The timer tells its end to the millisecond; a pause of 10 puts a later end at least 8 later.
        const auto now = gdiplus::PictureSettlesAt();
        QVERIFY2(!now || !settles || *now >= *settles + std::chrono::milliseconds(5), "a later piece did not postpone the paint");
        settles = now ? now : settles;
        // Time passes between pieces, as with any writer; a longer pause here changes nothing.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::close(file);
    QTRY_VERIFY2_WITH_TIMEOUT(Readout(view).contains("9 × 3"), qPrintable(Readout(view)), 20000);
    const QString difference = scene::Compare(scene::RenderView(view), scene::ForView(0.0f, 0.0f, 1.0f, QColor(Qt::blue).rgb()));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// A click on a trackbar while another process rewrites the picture in place: whatever that paint
// met, once the writer stops, the view shows the last picture it wrote, with no input.
void PictureChangesTest::aPaintThatMetAWriteIsFollowedByTheSettledFile()
{
    TMyPanel* view = ShowWindowWithPicture();
    QVERIFY(view);
    const QByteArray path = QFile::encodeName(pictures::PicturePath());
    const QByteArray pictures[2] = { Encoded(QSize(9, 3), Qt::blue, "BMP"), Encoded(QSize(11, 3), Qt::green, "BMP") };
    std::atomic<bool> writing { true };
    std::thread writer([&] {
        for (int step = 0; writing || step < 50; ++step)
            Replace(1, path, pictures[step % 2]);
        Replace(1, path, pictures[1]);
    });
    auto* slider = static_cast<QWidget*>(Form1->TrackBar1->Handle());
    for (int click = 0; click < 5; ++click) {
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() * 3 / 4, slider->height() / 2));
        QVERIFY(rounds::AwaitRepaint(Form1->Handle()));
    }
    writing = false;
    writer.join();
    QTRY_VERIFY2_WITH_TIMEOUT(Readout(view).contains("11 × 3"), qPrintable(Readout(view)), 20000);
}

WORLDPAGE_TEST_MAIN(PictureChangesTest)
#include "tst_picture_changes.moc"
