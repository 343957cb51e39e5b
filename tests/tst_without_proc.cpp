// Where /proc cannot say which file is running (not mounted), the program's folder comes from its
// argument 0, made absolute at start-up; where that cannot be found either, there is no picture.
// Never is a picture read from the working folder. Run by without_proc.sh, from a folder that holds
// a decoy picture of another colour.

#include "GraphicsSession.h"
#include "Pictures.h"
#include "TestMain.h"
#include "ViewScene.h"

#include "Unit1.h"
#include "rtl/ProgramPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

QColor DecoyColor() { return QColor(40, 40, 200); }

} // namespace

class WithoutProcTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void folderFromArgumentZero_data();
    void folderFromArgumentZero();

private:
    GraphicsSession m_session;
    QString m_executable;
    QString m_decoy;
    QTemporaryDir m_notProgram;
};

void WithoutProcTest::initTestCase()
{
    QVERIFY2(!QFileInfo::exists("/proc/self/exe"), "run this test through without_proc.sh");
    m_executable = QFileInfo(QString::fromLocal8Bit(QCoreApplication::arguments().value(0).toLocal8Bit())).canonicalFilePath();
    pictures::WriteSolid(QFileInfo(m_executable).path() + "/503.bmp", 40, 40, pictures::FixtureColor());
    m_decoy = QDir::current().filePath("503.bmp");
    QFile notProgram(m_notProgram.filePath(QFileInfo(m_executable).fileName()));
    QVERIFY(notProgram.open(QIODevice::WriteOnly));
    notProgram.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    pictures::WriteSolid(m_decoy, 40, 40, DecoyColor());
}

void WithoutProcTest::cleanupTestCase()
{
    pictures::Remove(m_decoy);
    pictures::Remove(QFileInfo(m_executable).path() + "/503.bmp");
}

void WithoutProcTest::folderFromArgumentZero_data()
{
    QTest::addColumn<QString>("argument");   // %E is the executable's path, %N its name
    QTest::addColumn<QString>("pathEntry");  // PATH for the bare name; %D the executable's folder, %T
                                             // a folder with a file of its name that is no program
    QTest::addColumn<bool>("found");
    QTest::newRow("absolute") << "%E" << "" << true;
    QTest::newRow("relative to the working folder") << "relative" << "" << true;
    QTest::newRow("bare name through PATH") << "%N" << "/nonexistent:%D" << true;
    QTest::newRow("bare name not on PATH") << "%N" << "/nonexistent" << false;
    QTest::newRow("bare name behind a file that is no program") << "%N" << "%T:%D" << true;
    QTest::newRow("a file that is not there") << "./no-such-program" << "" << false;
    QTest::newRow("none") << "" << "" << false;
}

void WithoutProcTest::folderFromArgumentZero()
{
    QFETCH(QString, argument);
    QFETCH(QString, pathEntry);
    QFETCH(bool, found);
    const QFileInfo executable(m_executable);
    if (argument == "%E")
        argument = m_executable;
    else if (argument == "%N")
        argument = executable.fileName();
    else if (argument == "relative")
        argument = QDir::current().relativeFilePath(m_executable);
    const QByteArray savedPath = qgetenv("PATH");
    if (!pathEntry.isEmpty())
        qputenv("PATH", pathEntry.replace("%D", executable.path()).replace("%T", m_notProgram.path()).toLocal8Bit());
    RememberProgramArgument(argument.isEmpty() ? nullptr : argument.toLocal8Bit().constData());
    qputenv("PATH", savedPath);

    QCOMPARE(QString::fromStdString(ParamStr0()), found ? m_executable : QString());
    TMyPanel* view = scene::OpenMainWindow();
    QVERIFY(view);
    scene::Expectation expected = scene::ForView(0, 0, 1, pictures::FixtureColor().rgb());
    expected.picture = found;
    const QString difference = scene::Compare(scene::RenderView(view), expected);
    scene::CloseMainWindow();
    RememberProgramArgument(m_executable.toLocal8Bit().constData());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

WORLDPAGE_TEST_MAIN(WithoutProcTest)
#include "tst_without_proc.moc"
