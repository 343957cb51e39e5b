// Circumstances around the picture rather than its content: memory that runs short, and an error
// raised while a control paints. The view draws the outline alone and no box opens in a paint.

#include "AddressSpace.h"
#include "BmpWriter.h"
#include "GraphicsSession.h"
#include "MessageBoxWatch.h"
#include "Pictures.h"
#include "Readers.h"
#include "LoopRounds.h"
#include "TestMain.h"
#include "ViewScene.h"

#include "Unit1.h"
#include "rtl/Exception.h"
#include "vcl/Application.h"

#include <QApplication>
#include <QtEndian>
#include <QWidget>

#include <cstdio>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// A control whose paint fails.
class FailingPanel : public TPanel {
public:
    using TPanel::TPanel;

protected:
    void Paint() override
    {
        ++paints;
        throw Exception("描けません");
    }

public:
    int paints { 0 };
};

} // namespace

class CircumstancesTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void memoryRunsShort_data();
    void memoryRunsShort();
    void anErrorInAPaintIsShownAfterIt();

private:
    GraphicsSession m_session;
};

void CircumstancesTest::cleanup()
{
    scene::CloseMainWindow();
    pictures::Remove(pictures::PicturePath());
}

void CircumstancesTest::memoryRunsShort_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("bitsPerPixel");
    QTest::newRow("32-bit BMP, 9000 x 9000, decoded whole") << int(bmp::Kind::Rgb32) << 32;
    QTest::newRow("24-bit BMP, 9000 x 9000, rows read when drawn") << int(bmp::Kind::Rgb24) << 24;
}

// A picture that does not fit the memory left to a reader started under a limit: the outline
// alone, no box, and the next paint too.
void CircumstancesTest::memoryRunsShort()
{
    if (kAddressSanitizer)
        QSKIP("AddressSanitizer reserves more address space than any limit leaves");
    QFETCH(int, kind);
    QFETCH(int, bitsPerPixel);
    QVERIFY(bmp::WriteSparse(pictures::PicturePath(), static_cast<bmp::Kind>(kind), 9000, bitsPerPixel));
    TMyPanel* view = scene::OpenMainWindow();
    QVERIFY(view);
    view->SetXLocation(12.0f);
    view->SetYLocation(8.0f);
    view->SetScale(1.5f);
    QImage rendered(QSize(view->Width(), view->Height()) * qApp->devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
    QVERIFY(!rendered.isNull());
    MessageBoxWatch boxes;
    {
        const AddressSpaceLimit limit(AddressSpaceOf("self") + (std::uint64_t { 96 } << 20));
        QVERIFY(limit.Applied());
        readers::EndAll();
        scene::RenderViewInto(view, rendered);
        scene::RenderViewInto(view, rendered);
    }
    scene::Expectation expected = scene::ForView(12.0f, 8.0f, 1.5f, 0);
    expected.picture = false;
    const QString difference = scene::Compare(rendered, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QVERIFY(rounds::AwaitQueuedCalls());
    QCOMPARE(boxes.seen.size(), std::size_t { 0 });
}

// The error box waits for the paint to finish, opens once, and the program goes on.
void CircumstancesTest::anErrorInAPaintIsShownAfterIt()
{
    TMyPanel* view = scene::OpenMainWindow();
    QVERIFY(view);
    auto* failing = new FailingPanel(Form1);
    failing->SetParent(Form1);
    failing->SetBounds(0, 0, 40, 40);
    failing->SetVisible(true);
    MessageBoxWatch boxes;
    QImage target(40, 40, QImage::Format_ARGB32_Premultiplied);
    failing->Handle()->render(&target);
    QCOMPARE(failing->paints, 1);
    QCOMPARE(boxes.SeenDuringPaint(), std::size_t { 0 });
    QTRY_COMPARE_WITH_TIMEOUT(boxes.seen.size(), std::size_t { 1 }, 20000);
    QCOMPARE(boxes.SeenDuringPaint(), std::size_t { 0 });
    QVERIFY(Form1);
}

WORLDPAGE_TEST_MAIN(CircumstancesTest)
#include "tst_circumstances.moc"
