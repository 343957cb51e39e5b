// One owner for every object: controls are destroyed by their owner or their parent, in every
// order a program can take, and each native window goes with its control, never before it (the
// library ends the process should one go first) and never after it (none is left behind).

#include "TestMain.h"

#include "vcl/Form.h"
#include "vcl/Panel.h"

#include <QApplication>
#include <QWidget>

#include <functional>

namespace {

// A window with two panels side by side, both owned by the window; the first holds a third,
// owned by the window too.
struct Nest {
    Nest()
        : form(new TForm(nullptr))
        , left(new TPanel(form))
        , right(new TPanel(form))
        , inner(new TPanel(form))
    {
        left->SetParent(form);
        right->SetParent(form);
        inner->SetParent(left);
    }

    TForm* form;
    TPanel* left;
    TPanel* right;
    TPanel* inner;
};

using Ending = std::function<void(Nest&)>;

} // namespace

Q_DECLARE_METATYPE(Ending)

class OwnershipTest : public QObject {
    Q_OBJECT

private slots:
    void everyOrderOfEndingLeavesNoWindow_data();
    void everyOrderOfEndingLeavesNoWindow();
};

void OwnershipTest::everyOrderOfEndingLeavesNoWindow_data()
{
    QTest::addColumn<Ending>("ending");
    const auto row = [](const char* name, Ending ending) { QTest::newRow(name) << ending; };

    row("the window with everything", [](Nest& nest) { delete nest.form; });
    row("a child first", [](Nest& nest) {
        delete nest.inner;
        QCOMPARE(nest.left->Handle()->findChildren<QWidget*>().size(), 0);
        delete nest.form;
    });
    // The inner panel is the window's, but its parent takes it along.
    row("a parent before its child's owner", [](Nest& nest) {
        delete nest.left;
        QCOMPARE(nest.form->ComponentCount(), 1);
        QCOMPARE(nest.form->Components(0), static_cast<TComponent*>(nest.right));
        delete nest.form;
    });
    row("a child moved to another parent, then the old parent", [](Nest& nest) {
        nest.inner->SetParent(nest.right);
        QCOMPARE(nest.inner->Handle()->parentWidget(), nest.right->Handle());
        delete nest.left;
        nest.inner->SetBounds(1, 2, 30, 40);
        QCOMPARE(nest.inner->Handle()->geometry(), QRect(1, 2, 30, 40));
        delete nest.form;
    });
    row("a child taken out, then its old parent, then the child", [](Nest& nest) {
        nest.inner->SetParent(nullptr);
        QVERIFY(!nest.inner->Handle()->parentWidget());
        delete nest.left;
        delete nest.inner;
        delete nest.form;
    });
    row("a child taken out outlives the window", [](Nest& nest) {
        nest.inner->SetParent(nullptr);
        // Still the window's to destroy, although no longer inside it.
        delete nest.form;
    });
}

void OwnershipTest::everyOrderOfEndingLeavesNoWindow()
{
    QFETCH(Ending, ending);
    const qsizetype before = QApplication::allWidgets().size();
    Nest nest;
    QVERIFY(QApplication::allWidgets().size() > before);
    ending(nest);
    QCOMPARE(QApplication::allWidgets().size(), before);
}

WORLDPAGE_TEST_MAIN(OwnershipTest)
#include "tst_ownership.moc"
