// A picture reader that answers in hostile ways, as one that a hostile file took over would: the
// window keeps answering, ends the reader, keeps none of what it sent, and draws the picture again
// once a sound reader answers. This executable is its own reader; told by a word left beside it,
// the next reader it starts misbehaves in one way, once.

#include "GraphicsSession.h"
#include "MessageBoxWatch.h"
#include "Pictures.h"
#include "Readers.h"
#include "ViewScene.h"

#include "Unit1.h"
#include "gdiplus/Diagnostics.h"
#include "gdiplus/ReaderProtocol.h"
#include "gdiplus/reader/ReaderServe.h"
#include "vcl/VclRuntime.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <string>
#include <thread>

namespace {

using namespace gdiplus::reader;

// The way the reader misbehaves, taken from the word at its start.
std::string hostileWay;
// Folders that a reader naming a new target with every answer names, one after another.
std::string targetsFolder;

std::string WordPath()
{
    char executable[PATH_MAX] {};
    const ssize_t length = ::readlink("/proc/self/exe", executable, sizeof executable - 1);
    return std::string(executable, static_cast<std::size_t>(std::max<ssize_t>(length, 0))) + ".hostile";
}

// Taken once: the reader started after this one is sound again.
void TakeWord()
{
    QFile word(QString::fromStdString(WordPath()));
    if (!word.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> lines = word.readAll().split('\n');
    word.close();
    word.remove();
    hostileWay = lines.value(0).toStdString();
    targetsFolder = lines.value(1).toStdString();
}

void SendWith(const void* bytes, std::size_t length, std::initializer_list<int> descriptors)
{
    iovec vector { const_cast<void*>(bytes), length };
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 4)] {};
    msghdr message {};
    message.msg_iov = &vector;
    message.msg_iovlen = 1;
    if (descriptors.size() > 0) {
        message.msg_control = control;
        message.msg_controllen = CMSG_SPACE(sizeof(int) * descriptors.size());
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int) * descriptors.size());
        std::memcpy(CMSG_DATA(header), descriptors.begin(), sizeof(int) * descriptors.size());
    }
    ::sendmsg(kChannel, &message, MSG_NOSIGNAL);
}

[[noreturn]] void Forever(const std::function<void()>& each, long nanoseconds)
{
    for (;;) {
        each();
        const timespec pause { 0, nanoseconds };
        nanosleep(&pause, nullptr);
    }
}

bool AnswerHostilely(const Request& request, const Answer& sound, int handOver)
{
    Answer answer = sound;
    const std::string& way = hostileWay;
    if (way == "wrongSequence") {
        answer.sequence += 1000;
        Forever([&] { SendWith(&answer, sizeof answer, {}); }, 5'000'000);
    } else if (way == "zeroSequence") {
        answer.sequence = 0;
        Forever([&] { SendWith(&answer, sizeof answer, {}); }, 1'000);
    } else if (way == "earlierSequence") {
        answer.sequence -= 1;
        SendWith(&answer, sizeof answer, {});
    } else if (way == "cutShort") {
        SendWith(&answer, sizeof answer / 2, {});
    } else if (way == "longer") {
        std::vector<char> more(sizeof answer + 64);
        std::memcpy(more.data(), &answer, sizeof answer);
        SendWith(more.data(), more.size(), {});
    } else if (way == "twoDescriptors") {
        SendWith(&answer, sizeof answer, { handOver >= 0 ? handOver : kChannel, kChannel });
    } else if (way == "descriptorWithNoPixels") {
        answer.memory.width = 0;
        SendWith(&answer, sizeof answer, { kChannel });
    } else if (way == "silent") {
        Forever([] { }, 100'000'000);
    } else if (way == "spinsAfterAnswering") {
        SendWith(&answer, sizeof answer, handOver >= 0 ? std::initializer_list<int> { handOver } : std::initializer_list<int> {});
        std::thread([] {
            std::atomic<unsigned long> spin { 0 };
            for (;;)
                spin.fetch_add(1, std::memory_order_relaxed);
        }).detach();
    } else if ((way == "folderAsWatch" || way == "memoryAsWatch") && request.ask == Ask::WatchFolder) {
        const int instead = way == "folderAsWatch" ? ::open(request.path, O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                                   : memfd_create("watch", MFD_CLOEXEC);
        answer.status = Ok;
        SendWith(&answer, sizeof answer, { instead });
    } else if (way == "newTargetEachTime" && request.ask == Ask::Describe) {
        static int next = 0;
        const std::string target = targetsFolder + "/" + std::to_string(next++ % 40) + "/pic.bmp";
        std::memset(answer.target, 0, sizeof answer.target);
        std::memcpy(answer.target, target.c_str(), target.size());
        SendWith(&answer, sizeof answer, handOver >= 0 ? std::initializer_list<int> { handOver } : std::initializer_list<int> {});
    } else {
        return false;
    }
    return true;
}

int OpenDescriptors() { return static_cast<int>(QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::System).size()); }

bool Drawn(const QImage& view) { return view.pixel(20, 14) == pictures::FixtureColor().rgb(); }

} // namespace

class HostileReaderTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void aHostileReaderIsEndedAndReplaced_data();
    void aHostileReaderIsEndedAndReplaced();
    void aReaderNamingNewTargetsHasNoMoreFoldersWatched();
    void aReaderRunningWithNoCallOutIsReplaced();

private:
    void StartHostileReader(const QString& way, const QString& folder = {});

    GraphicsSession m_session;
    TMyPanel* m_view { nullptr };
};

void HostileReaderTest::init()
{
    m_view = scene::OpenMainWindow();
    QVERIFY(m_view);
    m_view->SetXLocation(12.0f);
    m_view->SetYLocation(8.0f);
    pictures::WriteSolid(pictures::PicturePath(), 30, 30, pictures::FixtureColor());
}

void HostileReaderTest::cleanup()
{
    QFile::remove(QString::fromStdString(WordPath()));
    scene::CloseMainWindow();
    pictures::Remove(pictures::PicturePath());
    readers::EndAll();
}

void HostileReaderTest::StartHostileReader(const QString& way, const QString& folder)
{
    readers::EndAll();
    pictures::WriteBytes(QString::fromStdString(WordPath()), (way + "\n" + folder).toUtf8());
}

void HostileReaderTest::aHostileReaderIsEndedAndReplaced_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("watch");
    QTest::newRow("answers with another sequence every 5 ms") << "wrongSequence" << false;
    QTest::newRow("answers with sequence 0 as fast as it can") << "zeroSequence" << false;
    QTest::newRow("answers the request before") << "earlierSequence" << false;
    QTest::newRow("answers cut short") << "cutShort" << false;
    QTest::newRow("answers longer than an answer") << "longer" << false;
    QTest::newRow("sends two descriptors with an answer") << "twoDescriptors" << false;
    QTest::newRow("sends a descriptor with an answer that carries none") << "descriptorWithNoPixels" << false;
    QTest::newRow("stays silent") << "silent" << false;
    QTest::newRow("hands over a folder as the folder's watch") << "folderAsWatch" << true;
    QTest::newRow("hands over memory as the folder's watch") << "memoryAsWatch" << true;
}

// The paint comes back however the reader answers, with the outline in place; the reader is ended,
// every descriptor it sent is closed, and the next paint draws the picture from a sound reader.
void HostileReaderTest::aHostileReaderIsEndedAndReplaced()
{
    QFETCH(QString, way);
    QFETCH(bool, watch);
    QVERIFY(Drawn(scene::RenderView(m_view)));
    const int descriptors = OpenDescriptors();
    if (watch)
        gdiplus::ForgetWatchedFolders();
    StartHostileReader(way);
    scene::RenderView(m_view);
    const QList<pid_t> hostile = readers::Children();
    // Drawn again, by another reader, within a few paints.
    bool drawn = false;
    for (int paint = 0; paint < 3 && !drawn; ++paint)
        drawn = Drawn(scene::RenderView(m_view));
    QVERIFY2(drawn, m_view->Hint().c_str());
    QVERIFY(!QFile::exists(QString::fromStdString(WordPath())));
    QTRY_VERIFY_WITH_TIMEOUT(readers::Children() != hostile || hostile.isEmpty(), 60000);
    // Those of the readers ended are closed once the kernel tells they have gone.
    QTRY_COMPARE_WITH_TIMEOUT(OpenDescriptors(), descriptors, 60000);
    QVERIFY(gdiplus::WatchedFolderCount() <= 1);
}

// A reader that names another file as the picture's target with every answer: the window watches
// the folder of the last alone.
void HostileReaderTest::aReaderNamingNewTargetsHasNoMoreFoldersWatched()
{
    QTemporaryDir folder;
    for (int i = 0; i < 40; ++i)
        QVERIFY(QDir().mkpath(folder.filePath(QString::number(i))));
    QVERIFY(Drawn(scene::RenderView(m_view)));
    const int descriptors = OpenDescriptors();
    StartHostileReader("newTargetEachTime", folder.path());
    for (int paint = 0; paint < 40; ++paint) {
        m_view->SetXLocation(static_cast<float>(12 + paint % 2));
        QVERIFY(Drawn(scene::RenderView(m_view)));
    }
    QVERIFY2(gdiplus::WatchedFolderCount() <= 2, qPrintable(QString::number(gdiplus::WatchedFolderCount())));
    QVERIFY(OpenDescriptors() <= descriptors + 1);
}

// Its answer sound, then a thread of its own spinning: the reader is ended by itself, with no paint,
// and the next paint draws from another.
void HostileReaderTest::aReaderRunningWithNoCallOutIsReplaced()
{
    QVERIFY(Drawn(scene::RenderView(m_view)));
    StartHostileReader("spinsAfterAnswering");
    QVERIFY(Drawn(scene::RenderView(m_view)));
    const QList<pid_t> spinning = readers::Children();
    QCOMPARE(spinning.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!readers::Children().contains(spinning.first()), 120000);
    QVERIFY(Drawn(scene::RenderView(m_view)));
}

int main(int argc, char* argv[])
{
    if (argc == 2)
        TakeWord();
    gdiplus::reader::ServeIfAsked(argc, argv, nullptr, AnswerHostilely);
    VclRuntime vcl(argc, argv);
    const UnwatchedBoxes unwatchedBoxes;
    HostileReaderTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hostile_reader.moc"
