// The run-time library: text-to-number conversion, comma texts and the program's own path.

#include "TestMain.h"

#include "rtl/Exception.h"
#include "rtl/FormatSettings.h"
#include "rtl/ProgramPath.h"
#include "vcl/Strings.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <vector>

namespace {

// The plainest list of texts, to see the splitting that every list shares.
class PlainStrings : public TStrings {
public:
    int Count() const override { return static_cast<int>(m_items.size()); }
    // An index out of range throws std::out_of_range, so a wrong Count() would not go unnoticed.
    String Get(int index) const override { return m_items.at(static_cast<std::size_t>(index)); }
    void Add(const String& text) override { m_items.push_back(text); }
    void Clear() override { m_items.clear(); }

private:
    std::vector<String> m_items;
};

} // namespace

class RtlTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs each slot with the one of the same name plus _data and runs it once for every
    // row added there.
    void convertsNumbers_data();
    void convertsNumbers();
    void rejectsWhatIsNotANumber_data();
    void rejectsWhatIsNotANumber();
    void splitsCommaText_data();
    void splitsCommaText();
    void splitsPaths_data();
    void splitsPaths();
    void knowsTheRealExecutable();
};

void RtlTest::convertsNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<char>("separator");
    QTest::addColumn<double>("expected");

    QTest::newRow("point") << "1.5" << '.' << 1.5;
    QTest::newRow("comma") << "1,5" << ',' << 1.5;
    QTest::newRow("integer") << "3" << '.' << 3.0;
    QTest::newRow("blanks around") << "  0.2\t" << '.' << 0.2;
    QTest::newRow("signs") << "-2.5" << '.' << -2.5;
    QTest::newRow("plus") << "+2" << '.' << 2.0;
    QTest::newRow("no leading digit") << ".5" << '.' << 0.5;
    QTest::newRow("exponent") << "1.5e2" << '.' << 150.0;
    QTest::newRow("negative exponent") << "25E-1" << '.' << 2.5;
}

void RtlTest::convertsNumbers()
{
    QFETCH(QString, text);
    QFETCH(char, separator);
    QFETCH(double, expected);
    TFormatSettings format;
    // The separator comes from the format passed in, so the results don't hang on the machine's
    // locale.
    format.DecimalSeparator = separator;
    // QCOMPARE compares doubles with a small relative tolerance, not bit by bit.
    QCOMPARE(StrToFloat(text.toStdString(), format), expected);
}

void RtlTest::rejectsWhatIsNotANumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<char>("separator");

    // Only the chosen separator is accepted: the same "1.0" converts with a point and must fail
    // with a comma.
    QTest::newRow("point where comma is the separator") << "1.0" << ',';
    QTest::newRow("comma where point is the separator") << "1,0" << '.';
    QTest::newRow("empty") << "" << '.';
    QTest::newRow("blanks only") << "   " << '.';
    QTest::newRow("word") << "ComboBox1" << '.';
    QTest::newRow("trailing text") << "1.0x" << '.';
    QTest::newRow("inner blank") << "1. 0" << '.';
    QTest::newRow("two separators") << "1.0.0" << '.';
    QTest::newRow("sign alone") << "-" << '.';
    QTest::newRow("separator alone") << "." << '.';
    QTest::newRow("exponent without digits") << "1e" << '.';
    // The C library's strtod accepts "inf", "nan" and "0x10", so a conversion built on it alone
    // would let these rows through.
    QTest::newRow("infinity") << "inf" << '.';
    QTest::newRow("not a number") << "nan" << '.';
    // The largest double is about 1.8e308; a number beyond it must be an error, not infinity.
    QTest::newRow("overflow") << "1e999" << '.';
    QTest::newRow("hexadecimal") << "0x10" << '.';
}

void RtlTest::rejectsWhatIsNotANumber()
{
    QFETCH(QString, text);
    QFETCH(char, separator);
    TFormatSettings format;
    format.DecimalSeparator = separator;
    try {
        StrToFloat(text.toStdString(), format);
        // Reached only when nothing was thrown. An exception of another type is not caught below
        // and fails the test as well.
        QFAIL("converted a text that is not a number");
    } catch (const EConvertError& error) {
        // The message quotes the text as it was given, blanks included: the "blanks only" row
        // expects three blanks between the quotes.
        QCOMPARE(QString::fromStdString(error.Message()), "'" + text + "' は浮動小数点数ではありません");
    }
}

void RtlTest::splitsCommaText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");

    // A blank after a comma belongs to that separator and adds no empty item: seven numbers give
    // seven items.
    QTest::newRow("the scale list") << "0.2, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0"
                                    << QStringList { "0.2", "0.5", "1.0", "1.5", "2.0", "2.5", "3.0" };
    // Two blanks in a row separate once, unlike two commas, which hold an empty item between them.
    QTest::newRow("blanks separate") << "a b  c" << QStringList { "a", "b", "c" };
    QTest::newRow("quoted") << "\"a b\",c" << QStringList { "a b", "c" };
    // Unescaped, the text is "say ""hi""": inside quotes a doubled quote stands for one, and the
    // blank does not separate.
    QTest::newRow("doubled quote") << "\"say \"\"hi\"\"\"" << QStringList { "say \"hi\"" };
    QTest::newRow("empty") << "" << QStringList {};
    QTest::newRow("empty between commas") << "a,,b" << QStringList { "a", "", "b" };
    // A comma at the end still opens one more, empty item, while an empty text gives no items at
    // all.
    QTest::newRow("trailing comma") << "a," << QStringList { "a", "" };
}

void RtlTest::splitsCommaText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    PlainStrings list;
    // Setting the comma text must replace what the list held; if it only added, this item would
    // come first and the comparison would fail.
    list.Add("left over");
    list.SetCommaText(text.toStdString());
    QStringList actual;
    for (int i = 0; i < list.Count(); ++i)
        actual << QString::fromStdString(list.Get(i));
    QCOMPARE(actual, items);
}

void RtlTest::splitsPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("baseName");

    // The folder keeps its closing slash, so folder and name joined give the path again in every
    // row.
    QTest::newRow("absolute") << "/usr/lib/worldpage/worldpage" << "/usr/lib/worldpage/" << "worldpage" << "worldpage";
    QTest::newRow("root") << "/worldpage" << "/" << "worldpage" << "worldpage";
    QTest::newRow("bare name") << "worldpage" << "" << "worldpage" << "worldpage";
    QTest::newRow("folder only") << "/tmp/" << "/tmp/" << "" << "";
    // The base name ends at the first dot of the name, so "World.Page.bin" gives "World"; the dot
    // in the folder "a.b" plays no part.
    QTest::newRow("cut at the first dot") << "/opt/a.b/World.Page.bin" << "/opt/a.b/" << "World.Page.bin" << "World";
}

void RtlTest::splitsPaths()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, baseName);
    QCOMPARE(QString::fromStdString(ExtractFilePath(path.toStdString())), folder);
    QCOMPARE(QString::fromStdString(ExtractFileName(path.toStdString())), name);
    QCOMPARE(QString::fromStdString(ExtractFileBaseName(path.toStdString())), baseName);
}

void RtlTest::knowsTheRealExecutable()
{
    const QString path = QString::fromStdString(ParamStr0());
    QVERIFY(QFileInfo(path).isAbsolute());
    // The first argument may be relative or go through a link. Its canonical path has neither, so
    // ParamStr0 must have links resolved too. A relative argument is resolved from the working
    // directory, which must not have changed since the start.
    QCOMPARE(path, QFileInfo(QCoreApplication::arguments().at(0)).canonicalFilePath());
}

WORLDPAGE_TEST_MAIN(RtlTest)
#include "tst_rtl.moc"
