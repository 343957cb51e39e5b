// The reader of stored layouts: what it builds from a good layout, and the error it raises for a
// bad one, naming the line and the property.

#include "TestMain.h"

#include "vcl/Application.h"
#include "vcl/ComboBox.h"
#include "vcl/FormReader.h"
#include "vcl/Published.h"
#include "vcl/TrackBar.h"

// Feeds layout text to ReadComponentDescription and checks the components it builds, or the
// EReadError it throws. The reader fills a form that the test has already constructed, and it
// links names in the text to C++ members through what DeclarePublished registers. One test reads a
// good layout and inspects the result; the other runs a table of broken layouts, each with the
// fragments its error message must contain. Each read gets a new form, so a layout that fails half
// way cannot affect the next row.
class TReaderTestForm : public TForm {
public:
    using TForm::TForm;
    // The class named on a layout's first line has to equal this name; the row with TOtherForm
    // shows the refusal.
    String ClassName() const override { return "TReaderTestForm"; }

    TTrackBar* TrackBar1 { nullptr };
    // Counts handler calls, to show that the event named in the layout really reaches the method.
    int changes { 0 };
    void TrackBar1Change(TObject*) { ++changes; }

protected:
    void DeclarePublished(TPublished& published) override
    {
        // Registers the member under the name used in the layout, and the reader stores the
        // component it creates there. ComboBox1 is left out on purpose of contrast: a component
        // without a field is still built and found by name.
        published.Field("TrackBar1", TrackBar1);
        published.Method("TrackBar1Change", this, &TReaderTestForm::TrackBar1Change);
    }
};

class FormReaderTest : public QObject {
    Q_OBJECT

private slots:
    void buildsTheDescribedComponents();
    void reportsWhatItCannotRead_data();
    void reportsWhatItCannotRead();
};

void FormReaderTest::buildsTheDescribedComponents()
{
    TReaderTestForm form(nullptr);
    // The caption joins quoted pieces with character codes: #233 is é, #12354 is あ, and a doubled
    // quote inside a string stands for one quote. The result is café あ's.
    ReadComponentDescription("object Test: TReaderTestForm\n"
                             "  Caption = 'caf' + #233 + ' ' + #12354 + '''s'\n"
                             "  ClientWidth = 200\n"
                             "  object TrackBar1: TTrackBar\n"
                             "    Left = 3\n"
                             "    Top = 4\n"
                             "    Width = 100\n"
                             "    Height = 26\n"
                             "    Max = 20\n"
                             "    OnChange = TrackBar1Change\n"
                             "  end\n"
                             "  object ComboBox1: TComboBox\n"
                             "    Items.Strings = (\n"
                             "      'one'\n"
                             "      'two')\n"
                             "  end\n"
                             "end\n",
        "TEST", &form);

    QCOMPARE(QString::fromStdString(form.Caption()), QString::fromUtf8("café あ's"));
    QCOMPARE(form.ClientWidth(), 200);
    QVERIFY(form.TrackBar1);
    QCOMPARE(form.TrackBar1->Owner(), &form);
    // Both sides are cast to TControl so that pointers of the same type are compared.
    QCOMPARE(static_cast<TControl*>(form.TrackBar1->Parent()), static_cast<TControl*>(&form));
    QCOMPARE(form.TrackBar1->Left(), 3);
    QCOMPARE(form.TrackBar1->Width(), 100);
    QCOMPARE(form.TrackBar1->Max(), 20);
    // 5 lies within the Max of 20 read above, so the position really changes and the handler runs
    // once.
    form.TrackBar1->SetPosition(5);
    QCOMPARE(form.changes, 1); // the stored handler is bound
    // The cast gives null both when the name is missing and when the component is of another
    // class, so one check covers the two.
    auto* comboBox = dynamic_cast<TComboBox*>(form.FindComponent("ComboBox1"));
    QVERIFY(comboBox);
    QCOMPARE(comboBox->Items()->Count(), 2);
    QCOMPARE(QString::fromStdString(comboBox->Items()->Get(1)), "two");
}

void FormReaderTest::reportsWhatItCannotRead_data()
{
    QTest::addColumn<QString>("layout");
    // Fragments that must each occur in the message: as a rule the line, the property or name, and
    // what was wrong or expected.
    QTest::addColumn<QStringList>("mentions");

    const QString head = "object Test: TReaderTestForm\n";
    QTest::newRow("unknown property") << head + "  Colour = clWhite\nend" << QStringList { "2 行目", "'Colour'", "そのようなプロパティはありません" };
    QTest::newRow("wrong kind of value") << head + "  Left = 'ten'\nend" << QStringList { "2 行目", "'Left'", "整数" };
    // Greater than 2,147,483,647, so it does not fit a 32-bit integer.
    QTest::newRow("integer out of range") << head + "  Left = 99999999999\nend" << QStringList { "2 行目", "'Left'", "範囲" };
    // A property that has no effect here is taken only with a value that asks for none.
    QTest::newRow("rescaling asked for") << head + "  Scaled = True\nend" << QStringList { "2 行目", "'Scaled'", "False" };
    QTest::newRow("a font colour of its own") << head + "  Font.Color = clRed\nend" << QStringList { "2 行目", "'Font.Color'", "clWindowText" };
    QTest::newRow("a Tab order of its own") << head + "  object A: TPanel\n    TabOrder = 1\n  end\nend" << QStringList { "3 行目", "'TabOrder'", "0" };
    // Scaled = False is a value that a form accepts, so the refusal here comes from the class of
    // the component and not from the value.
    QTest::newRow("a form's property on a control") << head + "  object A: TPanel\n    Scaled = False\n  end\nend" << QStringList { "3 行目", "'Scaled'", "そのようなプロパティはありません" };
    QTest::newRow("unknown colour") << head + "  Color = clPink\nend" << QStringList { "2 行目", "'Color'", "clPink" };
    QTest::newRow("unknown set member") << head + "  BorderIcons = [biSystemMenu, biEverything]\nend" << QStringList { "2 行目", "'BorderIcons'", "biEverything" };
    QTest::newRow("unknown named value") << head + "  Position = poNowhere\nend" << QStringList { "2 行目", "'Position'", "poNowhere" };
    QTest::newRow("unknown handler") << head + "  OnCreate = Nowhere\nend" << QStringList { "2 行目", "'OnCreate'", "Nowhere" };
    QTest::newRow("unknown class") << head + "  object X: TNoSuchControl\n  end\nend" << QStringList { "2 行目", "TNoSuchControl" };
    QTest::newRow("field of another class") << head + "  object TrackBar1: TComboBox\n  end\nend" << QStringList { "2 行目", "TrackBar1" };
    QTest::newRow("duplicate name") << head + "  object A: TPanel\n  end\n  object A: TPanel\n  end\nend" << QStringList { "4 行目", "A" };
    QTest::newRow("layout of another form") << "object Test: TOtherForm\nend" << QStringList { "1 行目", "TOtherForm" };
    QTest::newRow("missing end") << head + "  Left = 1\n" << QStringList { "3 行目", "'end'" };
    QTest::newRow("missing value") << head + "  Left =\nend" << QStringList { "2 行目", "'Left'" };
    QTest::newRow("unterminated string") << head + "  Caption = 'open\nend" << QStringList { "2 行目", "閉じられていません" };
    // 55357 is hexadecimal D83D, the first half of a surrogate pair, and no second half follows.
    QTest::newRow("lone surrogate") << head + "  Caption = #55357\nend" << QStringList { "2 行目", "サロゲート" };
    QTest::newRow("text after the end") << head + "end\nobject" << QStringList { "3 行目" };
    QTest::newRow("empty") << "" << QStringList { "1 行目", "'object'" };
    // A hundred open panels without a single end. The message must speak of the nesting, so the
    // depth has to be refused before the reader reaches the end of the text and misses an end.
    QString nested = head;
    for (int depth = 0; depth < 100; ++depth)
        nested += QString("object P%1: TPanel\n").arg(depth);
    QTest::newRow("deep nesting") << nested << QStringList { "入れ子" };
}

void FormReaderTest::reportsWhatItCannotRead()
{
    QFETCH(QString, layout);
    QFETCH(QStringList, mentions);
    TReaderTestForm form(nullptr);
    try {
        ReadComponentDescription(layout.toStdString(), "TEST", &form);
        // Reached when the read returns without throwing, which for these layouts is the failure.
        QFAIL("read a layout that is not valid");
    } catch (const EReadError& error) {
        const QString message = QString::fromStdString(error.Message());
        // TEST is the source name handed to the reader, and the message has to open with it.
        QVERIFY2(message.startsWith("TEST の "), qPrintable(message));
        for (const QString& mention : mentions)
            QVERIFY2(message.contains(mention), qPrintable(message + " does not mention " + mention));
    }
}

WORLDPAGE_TEST_MAIN(FormReaderTest)
#include "tst_form_reader.moc"
