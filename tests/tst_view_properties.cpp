// The view's three values: dropped before the view has a parent, and otherwise stored with one
// repaint requested for a real change, which runs later and never inside the setter.

#include "GraphicsSession.h"
#include "PaintCounter.h"
#include "LoopRounds.h"
#include "TestMain.h"
#include "ViewScene.h"

#include "Unit1.h"
#include "vcl/Application.h"

#include <QEvent>

#include <cmath>

namespace {

void Write(TMyPanel& view, const QString& property, float value)
{
    // A name that matches neither offset falls through to Scale, here and in Read, so a misspelt
    // name in a data row would test Scale without complaint.
    if (property == "XLocation")
        view.SetXLocation(value);
    else if (property == "YLocation")
        view.SetYLocation(value);
    else
        view.SetScale(value);
}

float Read(const TMyPanel& view, const QString& property)
{
    if (property == "XLocation")
        return view.XLocation();
    if (property == "YLocation")
        return view.YLocation();
    return view.Scale();
}

} // namespace

class ViewPropertiesTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aWriteBeforeTheParentIsDropped_data();
    void aWriteBeforeTheParentIsDropped();
    void writingTheStoredValueRepaintsNothing_data();
    void writingTheStoredValueRepaintsNothing();
    void aNewValueRepaintsOnceAndLater_data();
    void aNewValueRepaintsOnceAndLater();

private:
    GraphicsSession m_session;
    TMyPanel* m_view { nullptr };
    // Sits as an event filter on the view's widget. It lasts across all the tests while the window
    // is rebuilt for each one, so init must install it again and clear its count.
    PaintCounter m_counter;
};

void ViewPropertiesTest::init()
{
    m_view = scene::OpenMainWindow();
    QVERIFY(m_view);
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1->Handle()));
    m_view->Handle()->installEventFilter(&m_counter);
    // The paint of the first showing may have run before the filter was in place. This request
    // makes sure there is one to count, and the wait after it lets leftover repaints run before
    // the count goes back to 0.
    m_view->Invalidate();
    QTRY_VERIFY_WITH_TIMEOUT(m_counter.paints > 0, 20000);
    QVERIFY(rounds::AwaitRepaint(Form1->Handle()));
    m_counter.paints = 0;
}

void ViewPropertiesTest::cleanup()
{
    scene::CloseMainWindow();
    m_view = nullptr;
}

void ViewPropertiesTest::aWriteBeforeTheParentIsDropped_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<float>("initial");

    QTest::newRow("XLocation") << "XLocation" << 0.0f;
    QTest::newRow("YLocation") << "YLocation" << 0.0f;
    QTest::newRow("Scale") << "Scale" << 1.0f;
}

void ViewPropertiesTest::aWriteBeforeTheParentIsDropped()
{
    QFETCH(QString, property);
    QFETCH(float, initial);
    TMyPanel orphan(nullptr);
    // 42 differs from all the initial values, so a write that was stored would show in the read
    // below.
    Write(orphan, property, 42.0f);
    QCOMPARE(Read(orphan, property), initial);
}

void ViewPropertiesTest::writingTheStoredValueRepaintsNothing_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<float>("value");

    QTest::newRow("XLocation 0") << "XLocation" << 0.0f;
    QTest::newRow("YLocation 0") << "YLocation" << 0.0f;
    QTest::newRow("Scale 1") << "Scale" << 1.0f;
    // -0.0f == 0.0f holds although their bits differ, so the setter must compare values and not
    // bit patterns.
    QTest::newRow("negative zero equals zero") << "XLocation" << -0.0f;
}

void ViewPropertiesTest::writingTheStoredValueRepaintsNothing()
{
    QFETCH(QString, property);
    QFETCH(float, value);
    Write(*m_view, property, value);
    // A repaint runs later than the write, so a count taken at once would be 0 even if one had
    // been requested.
    QVERIFY(rounds::AwaitRepaint(Form1->Handle()));
    QCOMPARE(m_counter.paints, 0);
}

void ViewPropertiesTest::aNewValueRepaintsOnceAndLater_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<float>("value");

    QTest::newRow("XLocation") << "XLocation" << 120.0f;
    QTest::newRow("YLocation") << "YLocation" << -37.0f;
    QTest::newRow("Scale") << "Scale" << 2.5f;
    // The next float above 1, about 1.00000012: a setter that compared with a tolerance would take
    // it for the stored 1 and request no repaint.
    QTest::newRow("Scale just above 1") << "Scale" << std::nextafter(1.0f, 2.0f);
    // The float nearest to 0 from below, which still counts as a change.
    QTest::newRow("XLocation just below 0") << "XLocation" << -std::numeric_limits<float>::denorm_min();
}

void ViewPropertiesTest::aNewValueRepaintsOnceAndLater()
{
    QFETCH(QString, property);
    QFETCH(float, value);
    Write(*m_view, property, value);
    // QCOMPARE allows floats a small tolerance, so in the row just above 1 it is the paint count
    // that proves the change.
    QCOMPARE(Read(*m_view, property), value);
    QCOMPARE(m_counter.paints, 0); // the setter itself never paints
    QTRY_COMPARE_WITH_TIMEOUT(m_counter.paints, 1, 20000);
    // One more round, so that a second repaint would be counted too.
    QVERIFY(rounds::AwaitRepaint(Form1->Handle()));
    QCOMPARE(m_counter.paints, 1);
}

WORLDPAGE_TEST_MAIN(ViewPropertiesTest)
#include "tst_view_properties.moc"
