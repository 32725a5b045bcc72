/*
 * Builds the world the update tests run against. SetUp starts the loopback site and makes a
 * program folder holding the old probe program, a user folder with a settings file, and a plugins
 * link to the system's libraries. config() then points an UpdateConfig at that site, key and
 * folder, and publishRelease() puts the version file, archive, package, script and their signed
 * manifests on the site. The remaining helpers read back the program and download folders and run
 * whatever program the folder holds. SetUp runs first under gtest, so config() and
 * publishRelease() can rely on the started site and the folder paths it sets.
 */
#include "UpdateSiteFixture.h"

#include "TarWriter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

// The script that publishRelease() serves writes the same version text as NewVersion into the
// DatabaseVersion parameter, so a test can tell whether it ran.
const QByteArray UpdateSiteFixture::Script("UPDATE PARAMS SET PVALUE = '9.9.9 (Build 3)' WHERE PNAME = 'DatabaseVersion';\n");
// A fixed byte string that starts like a package archive and is padded with 4000 'd' bytes. It is
// compared byte for byte with what the flow hands to openPackage.
const QByteArray UpdateSiteFixture::Package(QByteArray("!<arch>\ndebian-binary") + QByteArray(4000, 'd'));

void UpdateSiteFixture::SetUp()
{
    // The site has to be running before config() or publishRelease() asks it for URLs.
    ASSERT_TRUE(site.start());
    // dir.file is given a trailing "/", so later names append directly: programFolder + "user" is
    // a folder inside it.
    programFolder = dir.file(QStringLiteral("Tallicor/"));
    downloadFolder = dir.file(QStringLiteral("downloads/"));
    QDir().mkpath(programFolder + QStringLiteral("user"));
    // As in a program folder of the build: the engine's plugins are a link to the system's.
    QDir().mkpath(programFolder + QStringLiteral("firebird"));
    // An absolute link into the system, like the one a real installation has; a swap is expected
    // to make it again in the new folder.
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/lib"), programFolder + QStringLiteral("firebird/plugins")));
    // UPDATE_PROBE_OLD is a path given by the build. The copy is named as config().programFile, so
    // runProgram() prints the old version until an install replaces it.
    ASSERT_TRUE(QFile::copy(QStringLiteral(UPDATE_PROBE_OLD), programFolder + QStringLiteral("tallicor")));
    QFile settings(programFolder + QStringLiteral("user/Tallicor.ini"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[General]\r\nInit Frame=8\r\n");
}

UpdateConfig UpdateSiteFixture::config() const
{
    UpdateConfig c;
    // Every URL comes from site.url, so the flow only talks to the loopback site, and caFile lets
    // it trust that site's certificate.
    c.versionFileUrl = site.url(QStringLiteral("/update/update.ini"));
    c.archiveUrl = site.url(QStringLiteral("/update/tallicor.tar"));
    c.scriptUrl = site.url(QStringLiteral("/update/update.sql"));
    c.downloadPageUrl = site.url(QStringLiteral("/download"));
    // The public key is the fixture's own signer's, so the manifests publishRelease() signs pass
    // verification.
    c.publicKey = signer.publicKeyBase64();
    c.caFile = site.caFile();
    c.programVersion = QString::fromLatin1(ProgramVersion);
    c.programFolder = programFolder;
    c.programFile = QStringLiteral("tallicor");
    c.downloadFolder = downloadFolder;
    return c;
}

QByteArray UpdateSiteFixture::releaseArchive()
{
    TarWriter tar;
    // The last argument marks the entry executable, so the unpacked program can be run by
    // runProgram().
    tar.addFile(QStringLiteral("tallicor"), readFile(QStringLiteral(UPDATE_PROBE_NEW)), true);
    tar.addFile(QStringLiteral("help/index.html"), QByteArray("<p>new help</p>"));
    return tar.finish();
}

void UpdateSiteFixture::publishRelease(const QString& version)
{
    // The version file names the package by a path relative to /update/, which is where the
    // package is put below.
    site.put(QStringLiteral("/update/update.ini"),
             QStringLiteral("[Update]\r\nVersion=%1\r\nPackage=pkg/tallicor.deb\r\n").arg(version).toUtf8());
    const QByteArray archive = releaseArchive();
    site.put(QStringLiteral("/update/tallicor.tar"), archive);
    // Each release file has a manifest at its own path plus ".manifest", signed over the kind, a
    // version and the exact bytes.
    site.put(QStringLiteral("/update/tallicor.tar.manifest"), signer.manifest(QStringLiteral("archive"), version, archive));
    site.put(QStringLiteral("/update/pkg/tallicor.deb"), Package);
    site.put(QStringLiteral("/update/pkg/tallicor.deb.manifest"), signer.manifest(QStringLiteral("package"), version, Package));
    site.put(QStringLiteral("/update/update.sql"), Script);
    // The script manifest carries ProgramVersion, the installed version, while the archive and
    // package manifests carry the new version.
    site.put(QStringLiteral("/update/update.sql.manifest"),
             signer.manifest(QStringLiteral("script"), QString::fromLatin1(ProgramVersion), Script));
}

QByteArray UpdateSiteFixture::readFile(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array instead of a failure.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QMap<QString, QByteArray> UpdateSiteFixture::programFolderContents() const
{
    QMap<QString, QByteArray> contents;
    // Hidden files and subfolders are included and keyed by full path, so any added, removed or
    // changed file makes two snapshots differ.
    QDirIterator it(programFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        contents.insert(path, readFile(path));
    }
    return contents;
}

QStringList UpdateSiteFixture::downloadFolderFiles() const
{
    return QDir(downloadFolder).entryList(QDir::Files | QDir::Hidden);
}

std::string UpdateSiteFixture::runProgram() const
{
    QProcess process;
    process.start(programFolder + QStringLiteral("tallicor"), QStringList());
    // Waits at most 30 seconds; the marker string makes a hang show up as a plain mismatch in the
    // expectation.
    if (!process.waitForFinished(30000))
        return "<did not finish>";
    // trimmed() drops the newline the probe prints, so the result can be compared with a bare
    // version line.
    return process.readAllStandardOutput().trimmed().toStdString();
}
