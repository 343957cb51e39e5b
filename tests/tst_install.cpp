// The installed program: laid out as the filesystem hierarchy asks, started through its link on
// PATH it finds its picture and draws it, its desktop entry, metadata and icons are valid, and its
// manifest takes it all back.

#include "TestMain.h"

#include "vcl/IconFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <cstring>
#include <elf.h>

class InstallTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void laysOutTheExecutableBesideItsPicture();
    void startsThroughItsLinkAndDrawsThePicture();
    void desktopFilesValidate_data();
    void desktopFilesValidate();
    void iconsComeInEverySize();
    void theExecutableCarriesItsIcon();
    void theIconIsDecodedASizeAtATimeWhenAskedFor();
    void theExecutableIsHardened();
    // Last: it takes the install away.
    void theInstallIsTakenBackWhole();

private:
    QTemporaryDir m_prefix;
    // The install's own manifest, kept before a later install in the build can replace it.
    QTemporaryDir m_manifestFolder;
};

void InstallTest::initTestCase()
{
    QVERIFY(m_prefix.isValid());
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(WORLDPAGE_CMAKE, { "--install", WORLDPAGE_BUILD_DIR, "--prefix", m_prefix.path() });
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitCode() == 0, install.readAll().constData());
    QVERIFY(QFile::copy(QString(WORLDPAGE_BUILD_DIR) + "/install_manifest.txt", m_manifestFolder.filePath("install_manifest.txt")));
}

void InstallTest::laysOutTheExecutableBesideItsPicture()
{
    const QFileInfo link(m_prefix.filePath("bin/worldpage"));
    QVERIFY(link.isSymLink());
    QCOMPARE(link.symLinkTarget(), QFileInfo(m_prefix.filePath("lib/worldpage/worldpage")).absoluteFilePath());
    QVERIFY(QFileInfo(m_prefix.filePath("lib/worldpage/worldpage")).isExecutable());
    QVERIFY(QFileInfo(m_prefix.filePath("lib/worldpage/503.bmp")).isFile());
}

void InstallTest::startsThroughItsLinkAndDrawsThePicture()
{
    // The minimal platform writes each window update to outputNNNN.png in the working folder.
    QTemporaryDir screen;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "minimal");
    environment.insert("QT_DEBUG_BACKINGSTORE", "1");
    environment.insert("PATH", m_prefix.filePath("bin") + ":" + environment.value("PATH"));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(screen.path());
    // Started by name, as a shell finds it on PATH.
    program.start("/bin/sh", { "-c", "exec worldpage" });
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QDir(screen.path()).entryList({ "output*.png" }).size() >= 2, 20000);
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitCode(), 0);

    const QStringList frames = QDir(screen.path()).entryList({ "output*.png" }, QDir::Files, QDir::Name);
    const QImage window(QDir(screen.path()).filePath(frames.last()));
    QCOMPARE(window.size(), QSize(354, 326));
    // The view starts at (5, 70); the sample picture's origin corner is red.
    QCOMPARE(window.pixel(5 + 5, 70 + 5), qRgb(200, 30, 30));
    QCOMPARE(window.pixel(5 + 15, 70 + 15), qRgb(140, 190, 230));
    QCOMPARE(window.pixel(5 + 200, 70 + 200), qRgb(255, 255, 255));
}

void InstallTest::desktopFilesValidate_data()
{
    QTest::addColumn<QString>("validator");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");

    QTest::newRow("desktop entry") << "desktop-file-validate" << QStringList {} << "share/applications/org.worldpage.Worldpage.desktop";
    QTest::newRow("metadata") << "appstreamcli" << QStringList { "validate", "--no-net" } << "share/metainfo/org.worldpage.Worldpage.metainfo.xml";
}

void InstallTest::desktopFilesValidate()
{
    QFETCH(QString, validator);
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    const QString tool = QStandardPaths::findExecutable(validator);
    QVERIFY2(!tool.isEmpty(), qPrintable(validator + " is not installed"));
    QProcess validation;
    validation.setProcessChannelMode(QProcess::MergedChannels);
    validation.start(tool, arguments << m_prefix.filePath(file));
    QVERIFY(validation.waitForFinished(60000));
    QVERIFY2(validation.exitCode() == 0, validation.readAll().constData());
}

void InstallTest::iconsComeInEverySize()
{
    for (const int size : { 16, 24, 32, 48, 256 }) {
        const QImage icon(m_prefix.filePath(QString("share/icons/hicolor/%1x%1/apps/worldpage.png").arg(size)));
        QCOMPARE(icon.size(), QSize(size, size));
        QVERIFY(icon.hasAlphaChannel());
        QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);                  // transparent around the picture
        QCOMPARE(qAlpha(icon.pixel(size / 2, size / 2)), 255);  // opaque inside it
    }
}

void InstallTest::theExecutableCarriesItsIcon()
{
    QList<QSize> sizes = QIcon(":/application/MAINICON").availableSizes();
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    QCOMPARE(sizes, (QList<QSize> { { 16, 16 }, { 24, 24 }, { 32, 32 }, { 48, 48 }, { 256, 256 } }));
    QCOMPARE(QApplication::windowIcon().availableSizes().size(), 5);
}

void InstallTest::theIconIsDecodedASizeAtATimeWhenAskedFor()
{
    // Start-up asked for no size: none was decoded.
    QCOMPARE(IconPicturesDecoded(), 0);
    const QImage asked = QApplication::windowIcon().pixmap(QSize(24, 24)).toImage();
    QCOMPARE(IconPicturesDecoded(), 1);
    const QImage stored = QImage(m_prefix.filePath("share/icons/hicolor/24x24/apps/worldpage.png"));
    QCOMPARE(asked.convertToFormat(QImage::Format_ARGB32), stored.convertToFormat(QImage::Format_ARGB32));
    // Asked again: kept, not decoded again; a size in between comes from the next larger one.
    QApplication::windowIcon().pixmap(QSize(24, 24));
    QCOMPARE(QApplication::windowIcon().pixmap(QSize(20, 20)).size(), QSize(20, 20));
    QCOMPARE(IconPicturesDecoded(), 1);
}

// Built as Debian builds its packages: a position-independent executable whose relocations are
// made read-only (RELRO) after all of them are bound at start-up (BIND_NOW).
void InstallTest::theExecutableIsHardened()
{
#ifndef WORLDPAGE_HARDENED
    QSKIP("a debug build, such as the sanitizers', is not hardened");
#endif
    QFile file(m_prefix.filePath("lib/worldpage/worldpage"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.size() >= qsizetype(sizeof(Elf64_Ehdr)) && bytes.startsWith(ELFMAG) && bytes[EI_CLASS] == ELFCLASS64);
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(bytes.constData());
    QCOMPARE(header->e_type, Elf64_Half(ET_DYN));
    QVERIFY(header->e_phoff + qsizetype(header->e_phnum) * sizeof(Elf64_Phdr) <= std::size_t(bytes.size()));
    const auto* programHeaders = reinterpret_cast<const Elf64_Phdr*>(bytes.constData() + header->e_phoff);
    bool relro = false, interpreter = false;
    Elf64_Xword flags = 0, flags1 = 0;
    for (int i = 0; i < header->e_phnum; ++i) {
        const Elf64_Phdr& segment = programHeaders[i];
        relro = relro || segment.p_type == PT_GNU_RELRO;
        interpreter = interpreter || segment.p_type == PT_INTERP;
        if (segment.p_type != PT_DYNAMIC)
            continue;
        QVERIFY(segment.p_offset + segment.p_filesz <= std::size_t(bytes.size()));
        const auto* entries = reinterpret_cast<const Elf64_Dyn*>(bytes.constData() + segment.p_offset);
        for (std::size_t e = 0; e < segment.p_filesz / sizeof(Elf64_Dyn) && entries[e].d_tag != DT_NULL; ++e) {
            if (entries[e].d_tag == DT_FLAGS)
                flags = entries[e].d_un.d_val;
            if (entries[e].d_tag == DT_FLAGS_1)
                flags1 = entries[e].d_un.d_val;
        }
    }
    // A shared object with an interpreter and the PIE flag is an executable, not a library.
    QVERIFY2(interpreter && (flags1 & DF_1_PIE), "not a position-independent executable");
    QVERIFY2(relro, "no read-only relocations");
    QVERIFY2((flags & DF_BIND_NOW) || (flags1 & DF_1_NOW), "symbols are bound lazily");
}

// The manifest lists every file, the link for PATH too, and every folder the install made: nothing
// of worldpage is left after it, not a folder, but a file of the user's own, with its folders.
void InstallTest::theInstallIsTakenBackWhole()
{
    QVERIFY(QDir(m_prefix.path()).isEmpty(QDir::NoDotAndDotDot | QDir::AllEntries) == false);
    QFile own(m_prefix.filePath("lib/worldpage/my notes.txt"));
    QVERIFY(own.open(QIODevice::WriteOnly) && own.write("mine\n") == 5);
    own.close();
    QProcess uninstall;
    uninstall.setProcessChannelMode(QProcess::MergedChannels);
    uninstall.start(WORLDPAGE_CMAKE, { "-DMANIFEST=" + m_manifestFolder.filePath("install_manifest.txt"), "-P",
                                         QString(WORLDPAGE_SOURCE_DIR) + "/cmake/Uninstall.cmake" });
    QVERIFY(uninstall.waitForFinished(60000));
    QVERIFY2(uninstall.exitCode() == 0, uninstall.readAll().constData());

    QStringList left;
    QDirIterator entries(m_prefix.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden,
        QDirIterator::Subdirectories);
    while (entries.hasNext())
        left << QDir(m_prefix.path()).relativeFilePath(entries.next());
    left.sort();
    QCOMPARE(left, QStringList({ "lib", "lib/worldpage", "lib/worldpage/my notes.txt" }));
}

WORLDPAGE_TEST_MAIN(InstallTest)
#include "tst_install.moc"
