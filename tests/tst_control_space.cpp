// Every state the controls can reach, 501 offsets across by 301 down by 7 scales, rendered and
// checked: the picture where the transform puts it and the outline on its border. One data row a
// scale, so that CTest can run the scales side by side.

#include "GraphicsSession.h"
#include "Pictures.h"
#include "TestMain.h"
#include "ViewScene.h"

#include "Unit1.h"
#include "vcl/Application.h"

class ControlSpaceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyReachableState_data();
    void everyReachableState();

private:
    GraphicsSession m_session;
};

void ControlSpaceTest::initTestCase()
{
    pictures::WriteSolid(pictures::PicturePath(), 7, 5, pictures::FixtureColor());
    Application->CreateForm(Form1);
}

void ControlSpaceTest::cleanupTestCase()
{
    Application->DestroyComponents();
    Form1 = nullptr;
}

void ControlSpaceTest::everyReachableState_data()
{
    QTest::addColumn<int>("item");
    for (int item = 0; item < 7; ++item)
        QTest::newRow(Form1->ComboBox1->Items()->Get(item).c_str()) << item;
}

void ControlSpaceTest::everyReachableState()
{
    QFETCH(int, item);
    TMyPanel* view = scene::FindView(Form1);
    QVERIFY(view);
    TTrackBar* horizontal = Form1->TrackBar1;
    TTrackBar* vertical = Form1->TrackBar2;
    // As a pick in the list does it.
    Form1->ComboBox1->SetItemIndex(item);
    Form1->ComboBox1Change(Form1->ComboBox1);
    const float scale = view->Scale();

    QImage rendered;
    long long states = 0;
    for (int y = vertical->Min(); y <= vertical->Max(); ++y) {
        vertical->SetPosition(y);
        for (int x = horizontal->Min(); x <= horizontal->Max(); ++x) {
            horizontal->SetPosition(x);
            QCOMPARE(view->XLocation(), float(x));
            QCOMPARE(view->YLocation(), float(y));
            scene::RenderViewInto(view, rendered);
            const QString difference
                = scene::CompareQuickly(rendered, scene::ForView(float(x), float(y), scale, pictures::FixtureColor().rgb()));
            if (!difference.isEmpty())
                QFAIL(qPrintable(QString("at x %1, y %2, scale %3: %4").arg(x).arg(y).arg(scale).arg(difference)));
            ++states;
        }
    }
    QCOMPARE(states, 501LL * 301LL);
}

WORLDPAGE_TEST_MAIN(ControlSpaceTest)
#include "tst_control_space.moc"
