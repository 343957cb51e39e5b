// Every state the controls can reach, 501 offsets across by 301 down by 7 scales, rendered and
// checked: the picture where the transform puts it and the outline on its border. One data row a
// scale, so that CTest can run the scales side by side. At a device pixel ratio d, where an edge
// falls between device pixels depends only on where v * d falls between integers, which repeats
// for every 4 logical pixels at 1.25 and 1.75 (every 2 at 1.5, every pixel at whole ratios); so a
// sample that takes 8 offsets in a row at each place where the picture or its outline meets an
// edge of the view, and at the ends of the ranges, meets every case that the whole space does.

#include "GraphicsSession.h"
#include "Pictures.h"
#include "TestMain.h"
#include "ViewScene.h"

#include "Unit1.h"
#include "rtl/FormatSettings.h"
#include "vcl/Application.h"

#include <QCoreApplication>
#include <QFile>

#include <set>

class ControlSpaceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void writesItsPicture();
    void cleanupTestCase();
    void everyReachableState_data();
    void everyReachableState();
    void sampledStates_data();
    void sampledStates();

private:
    // Renders and checks one state of the controls.
    void Check(int x, int y, int item);

    GraphicsSession m_session;
    QImage m_rendered;
};

// The runs of this test share one picture, written once by writesItsPicture before them: written
// again while another run paints, it would be a picture replaced under that paint, which then shows
// the outline alone.
void ControlSpaceTest::initTestCase()
{
    if (!QFile::exists(pictures::PicturePath()))
        writesItsPicture();
    Application->CreateForm(Form1);
}

void ControlSpaceTest::writesItsPicture()
{
    pictures::WriteSolid(pictures::PicturePath(), 7, 5, pictures::FixtureColor());
}

void ControlSpaceTest::cleanupTestCase()
{
    scene::CloseMainWindow();
}

void ControlSpaceTest::everyReachableState_data()
{
    QTest::addColumn<int>("item");
    for (int item = 0; item < 7; ++item)
        QTest::newRow(Form1->ComboBox1->Items()->Get(item).c_str()) << item;
}

void ControlSpaceTest::Check(int x, int y, int item)
{
    TMyPanel* view = scene::FindView(Form1);
    if (Form1->ComboBox1->ItemIndex() != item) {
        // As a pick in the list does it.
        Form1->ComboBox1->SetItemIndex(item);
        Form1->ComboBox1Change(Form1->ComboBox1);
    }
    Form1->TrackBar2->SetPosition(y);
    Form1->TrackBar1->SetPosition(x);
    QCOMPARE(view->XLocation(), float(x));
    QCOMPARE(view->YLocation(), float(y));
    scene::RenderViewInto(view, m_rendered);
    const QString difference = scene::CompareQuickly(m_rendered, scene::ForView(float(x), float(y), view->Scale(), pictures::FixtureColor().rgb()));
    if (!difference.isEmpty())
        QFAIL(qPrintable(QString("at x %1, y %2, scale %3, ratio %4: %5").arg(x).arg(y).arg(view->Scale()).arg(m_rendered.devicePixelRatio()).arg(difference)));
}

void ControlSpaceTest::everyReachableState()
{
    QFETCH(int, item);
    long long states = 0;
    for (int y = Form1->TrackBar2->Min(); y <= Form1->TrackBar2->Max(); ++y)
        for (int x = Form1->TrackBar1->Min(); x <= Form1->TrackBar1->Max(); ++x) {
            Check(x, y, item);
            if (QTest::currentTestFailed())
                return;
            // What the controls post for themselves, as the loop would take it: left waiting, it
            // makes every later look for the view's own posted calls longer.
            if (++states % 256 == 0)
                QCoreApplication::sendPostedEvents();
        }
    QCOMPARE(states, 501LL * 301LL);
}

void ControlSpaceTest::sampledStates_data()
{
    everyReachableState_data();
}

void ControlSpaceTest::sampledStates()
{
    QFETCH(int, item);
    const int size = qRound(100 * StrToFloat(Form1->ComboBox1->Items()->Get(item), TFormatSettings::Invariant()));
    TMyPanel* view = scene::FindView(Form1);
    // Where the picture's far edge crosses the view's near edge, and its near edge the far one.
    const auto places = [&](TTrackBar* trackBar, int viewSize) {
        std::set<int> offsets;
        for (const int place : { trackBar->Min(), -size, 0, viewSize - size, viewSize, trackBar->Max() })
            for (int offset = place - 4; offset < place + 4; ++offset)
                if (offset >= trackBar->Min() && offset <= trackBar->Max())
                    offsets.insert(offset);
        return offsets;
    };
    for (const int y : places(Form1->TrackBar2, view->Height()))
        for (const int x : places(Form1->TrackBar1, view->Width())) {
            Check(x, y, item);
            if (QTest::currentTestFailed())
                return;
        }
}

WORLDPAGE_TEST_MAIN(ControlSpaceTest)
#include "tst_control_space.moc"
