// The whole path against the reference update site over https on a loopback port: the check, the
// verified downloads, and the install into a copied program folder. Every refused download leaves
// the program folder exactly as it was and keeps nothing in the download folder.
#include "UpdateSiteFixture.h"

#include "TarWriter.h"
#include "update/ReleaseInstall.h"
#include "update/UpdateCheck.h"
#include "update/VerifiedDownload.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <functional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Result = UpdateCheck::Result;

// A loopback port that nothing listens on: one the system just gave out and took back.
int closedPort()
{
    // Binding to port 0 on loopback makes the system pick a free port, getsockname reads it back,
    // and closing the socket frees it, so a connection to that port is refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // sin_port is in network byte order; ntohs turns it into the plain port number for the URL.
    return ntohs(address.sin_port);
}

QString onClosedPort(const QString& path)
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(closedPort()).arg(path);
}

class UpdateCheckTest : public UpdateSiteFixture
{
};

TEST_F(UpdateCheckTest, ComparesTheSitesVersionWithTheProgram)
{
    // Each row gives the program's version, the version the site's file offers, and what the check
    // must report; the last offered text is 21 characters long and the check reports it as
    // NotReachable, not UpToDate.
    const struct
    {
        const char* program;
        const char* offered;
        Result expected;
    } cases[] = {
        {"3.5.23", "3.5.23", Result::UpToDate},
        {"3.5.23", "3.5.24", Result::NewerAvailable},
        {"3.5.23", "3.6", Result::NewerAvailable},
        {"3.5.23", "3.5.3", Result::UpToDate},
        {"3.5.23 (Build 7)", "3.5.23", Result::UpToDate},
        {"3.5.23", "1.2.3 (Build 1234567)", Result::NotReachable}, // 21 characters
    };
    for (const auto& c : cases) {
        // Each case rewrites the version file with CRLF line ends before the check runs.
        site.put(QStringLiteral("/update/update.ini"), QByteArray("[Update]\r\nVersion=") + c.offered + "\r\n");
        // A fresh copy per case, so one case's program version never leaks into the next.
        UpdateConfig config = this->config();
        config.programVersion = QString::fromLatin1(c.program);
        const UpdateCheck::Outcome outcome = UpdateCheck::run(config);
        EXPECT_EQ(outcome.result, c.expected) << c.program << " against " << c.offered << ": " << outcome.reason.toStdString();
        // The offered version is only checked when the file was read; a NotReachable outcome
        // carries no version to compare.
        if (c.expected != Result::NotReachable) {
            EXPECT_EQ(outcome.newestVersion, QString::fromLatin1(c.offered));
        }
    }
}

TEST_F(UpdateCheckTest, ReportsASiteItCannotTrustOrReachAsNotReachable)
{
    // The whole release is published first, so in each case the only fault is the one its change
    // makes.
    publishRelease();
    // Each case breaks exactly one thing in a fresh config: the file's path, the port, the trusted
    // CA file or the scheme.
    const struct
    {
        const char* name;
        std::function<void(UpdateConfig&)> change;
    } cases[] = {
        {"version file missing (404)", [](UpdateConfig& c) { c.versionFileUrl += QStringLiteral(".missing"); }},
        {"nothing listening", [](UpdateConfig& c) { c.versionFileUrl = onClosedPort(QStringLiteral("/update/update.ini")); }},
        {"certificate not trusted", [](UpdateConfig& c) { c.caFile.clear(); }},
        {"plain http", [](UpdateConfig& c) { c.versionFileUrl.replace(QStringLiteral("https:"), QStringLiteral("http:")); }},
    };
    for (const auto& c : cases) {
        UpdateConfig config = this->config();
        c.change(config);
        const UpdateCheck::Outcome outcome = UpdateCheck::run(config);
        EXPECT_EQ(outcome.result, Result::NotReachable) << c.name;
        // A NotReachable result must also carry a non-empty reason.
        EXPECT_FALSE(outcome.reason.isEmpty()) << c.name;
    }
}

TEST_F(UpdateCheckTest, TakesThePackageOnlyFromTheSameSite)
{
    // A relative Package path resolves against the version file's folder: pkg/tallicor.deb becomes
    // the site's /update/pkg/tallicor.deb.
    site.put(QStringLiteral("/update/update.ini"), "[Update]\nVersion=9.0\nPackage=pkg/tallicor.deb\n");
    EXPECT_EQ(UpdateCheck::run(config()).packageUrl, site.url(QStringLiteral("/update/pkg/tallicor.deb")));
    // An absolute URL on another host is dropped: packageUrl comes back empty.
    site.put(QStringLiteral("/update/update.ini"), "[Update]\nVersion=9.0\nPackage=https://elsewhere.example/x.deb\n");
    EXPECT_EQ(UpdateCheck::run(config()).packageUrl, QString());
    // The same loopback host over plain http is dropped as well, so both host and scheme must
    // match.
    site.put(QStringLiteral("/update/update.ini"), "[Update]\nVersion=9.0\nPackage=http://127.0.0.1/x.deb\n");
    EXPECT_EQ(UpdateCheck::run(config()).packageUrl, QString());
}

// Polls up to 3000 times at 10 ms, about 30 seconds, processing events between sleeps, and stops
// once the check has finished and is no longer running; on timeout it returns quietly and the
// caller's assertions report the failure.
void waitFor(const BackgroundCheck& check)
{
    for (int i = 0; i < 3000 && !(check.finished() && !check.running()); ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
}

// Each background check reports its own result; one left from before never carries over.
TEST_F(UpdateCheckTest, BackgroundChecksReportTheirOwnResults)
{
    // One BackgroundCheck object is reused across every round below.
    BackgroundCheck check;
    site.put(QStringLiteral("/update/update.ini"), "[Update]\nVersion=1.0.0\n");
    // Two rounds with the same answer show that a finished check can be started again.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(check.start(config()));
        waitFor(check);
        ASSERT_TRUE(check.finished());
        EXPECT_EQ(check.outcome().result, Result::UpToDate) << "round " << round;
    }
    site.put(QStringLiteral("/update/update.ini"), "[Update]\nVersion=1.0.1\n");
    ASSERT_TRUE(check.start(config()));
    // While the first check is still running, a second start is refused with false.
    EXPECT_FALSE(check.start(config())) << "a second check while one runs";
    waitFor(check);
    EXPECT_EQ(check.outcome().result, Result::NewerAvailable);
    // With the file gone, the next check must report NotReachable; an outcome left over from the
    // round before would read NewerAvailable.
    site.remove(QStringLiteral("/update/update.ini"));
    ASSERT_TRUE(check.start(config()));
    waitFor(check);
    EXPECT_EQ(check.outcome().result, Result::NotReachable);
}

class ReleaseInstallTest : public UpdateSiteFixture
{
};

TEST_F(ReleaseInstallTest, InstallsTheNewProgramThatThenStartsWithTheNewVersion)
{
    // The copied program is checked at its old version first, and its user settings are kept to
    // compare after the install.
    publishRelease();
    EXPECT_EQ(runProgram(), "Tallicor 1.0.0");
    const QByteArray settings = readFile(programFolder + QStringLiteral("user/Tallicor.ini"));

    // Downloads the archive and its manifest, verifies them and installs into the program folder.
    const ReleaseInstall::Outcome outcome = ReleaseInstall::installArchive(config());
    ASSERT_TRUE(outcome.ok) << outcome.reason.toStdString();
    EXPECT_EQ(outcome.version, QString::fromLatin1(NewVersion));
    // Canonical paths, so the comparison holds however each path is written or linked.
    EXPECT_EQ(QFileInfo(outcome.program).canonicalFilePath(),
              QFileInfo(programFolder + QStringLiteral("tallicor")).canonicalFilePath());
    EXPECT_EQ(runProgram(), "Tallicor 9.9.9 (Build 3)");
    EXPECT_EQ(readFile(programFolder + QStringLiteral("help/index.html")), QByteArray("<p>new help</p>"));
    // The user's settings file must come through the install byte for byte.
    EXPECT_EQ(readFile(programFolder + QStringLiteral("user/Tallicor.ini")), settings);
    // The symbolic link in the program folder must still point where it did.
    EXPECT_EQ(QFileInfo(programFolder + QStringLiteral("firebird/plugins")).symLinkTarget(), QStringLiteral("/usr/lib"));
    // On success no downloaded file is kept; the joined list names any that are left.
    EXPECT_TRUE(downloadFolderFiles().isEmpty()) << downloadFolderFiles().join(u' ').toStdString();
}

// Every way a release can be wrong: refused, the program folder untouched, nothing kept.
TEST_F(ReleaseInstallTest, RefusesABadReleaseAndChangesNothing)
{
    const QString archive = QStringLiteral("/update/tallicor.tar");
    const QString manifest = QStringLiteral("/update/tallicor.tar.manifest");
    // The genuine archive as published; several cases below serve a cut or altered copy of it.
    const QByteArray good = releaseArchive();
    // A second signer with a key of its own: its signatures must not verify against the configured
    // public key.
    const ReleaseSigner stranger;
    using Failure = VerifiedDownload::Failure;
    const struct
    {
        const char* name;
        std::function<void(UpdateConfig&)> arrange;
        Failure failure;
    } cases[] = {
        {"archive missing (404)", [&](UpdateConfig&) { site.remove(archive); }, Failure::Unreachable},
        {"site unreachable", [&](UpdateConfig& c) { c.archiveUrl = onClosedPort(archive); }, Failure::Unreachable},
        {"manifest missing (unsigned)", [&](UpdateConfig&) { site.remove(manifest); }, Failure::Unreachable},
        {"manifest without signature",
         [&](UpdateConfig&) { site.put(manifest, ReleaseSigner::payload("archive", NewVersion, good.size(), {})); },
         Failure::BadManifest},
        {"signed by another key",
         [&](UpdateConfig&) { site.put(manifest, stranger.manifest("archive", NewVersion, good)); }, Failure::BadManifest},
        {"no update key", [&](UpdateConfig& c) { c.publicKey.clear(); }, Failure::NoKey},
        {"archive truncated (length announced as cut)",
         [&](UpdateConfig&) { site.put(archive, good.left(good.size() / 2)); }, Failure::BadFile},
        {"archive cut short of its announced length",
         [&](UpdateConfig&) { site.putCutShort(archive, good.left(good.size() / 2), good.size()); }, Failure::BadFile},
        {"archive replaced by an error page of the same size",
         [&](UpdateConfig&) { site.put(archive, QByteArray(good.size(), '<')); }, Failure::BadFile},
        {"archive altered after signing (same size, still a good tar)",
         [&](UpdateConfig&) { site.put(archive, QByteArray(good).replace("new help", "bad help")); }, Failure::BadFile},
        {"archive longer than signed", [&](UpdateConfig&) { site.put(archive, good + "tail"); }, Failure::BadFile},
        {"manifest of the script served for the archive",
         [&](UpdateConfig&) { site.put(manifest, signer.manifest("script", NewVersion, good)); }, Failure::WrongRelease},
        {"an older signed release sent again",
         [&](UpdateConfig&) {
             // A genuine signature over the right bytes, but for 0.9.0, a version below the
             // program's, so it is refused as WrongRelease.
             site.put(manifest, signer.manifest("archive", "0.9.0", good));
         },
         Failure::WrongRelease},
        {"the same version as the program",
         [&](UpdateConfig&) { site.put(manifest, signer.manifest("archive", ProgramVersion, good)); }, Failure::WrongRelease},
        {"archive that escapes its folder",
         [&](UpdateConfig&) {
             // A tar whose entry climbs out of the extraction folder, signed with the real key, so
             // only the check of the archive's contents can refuse it.
             TarWriter tar;
             tar.addFile("../evil", "x");
             const QByteArray bad = tar.finish();
             site.put(archive, bad);
             site.put(manifest, signer.manifest("archive", NewVersion, bad));
         },
         Failure::BadFile},
        {"archive without the program",
         [&](UpdateConfig&) {
             // A correctly signed tar that lacks the program file, refused as BadFile.
             TarWriter tar;
             tar.addFile("readme", "x");
             const QByteArray bad = tar.finish();
             site.put(archive, bad);
             site.put(manifest, signer.manifest("archive", NewVersion, bad));
         },
         Failure::BadFile},
    };
    for (const auto& c : cases) {
        // Republishing before each case undoes what the previous case removed or replaced on the
        // site.
        publishRelease();
        // A snapshot of every file in the program folder, compared after the refused install.
        const QMap<QString, QByteArray> before = programFolderContents();
        UpdateConfig config = this->config();
        c.arrange(config);
        const ReleaseInstall::Outcome outcome = ReleaseInstall::installArchive(config);
        EXPECT_FALSE(outcome.ok) << c.name;
        EXPECT_EQ(outcome.failure, c.failure) << c.name << ": " << outcome.reason.toStdString();
        EXPECT_FALSE(outcome.reason.isEmpty()) << c.name;
        // Besides the folder itself, the download folder must be empty and neither the incoming
        // nor the previous folder may be left beside the program.
        EXPECT_EQ(programFolderContents(), before) << c.name;
        EXPECT_EQ(runProgram(), "Tallicor 1.0.0") << c.name;
        EXPECT_TRUE(downloadFolderFiles().isEmpty()) << c.name << ": " << downloadFolderFiles().join(u' ').toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("Tallicor.incoming")))) << c.name;
        EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("Tallicor.previous")))) << c.name;
    }
}

TEST_F(ReleaseInstallTest, FetchesAVerifiedPackageForASystemInstall)
{
    publishRelease();
    UpdateConfig config = this->config();
    // With systemInstalled set, the route is the system package, not the archive install.
    config.systemInstalled = true;
    ASSERT_EQ(ReleaseInstall::routeFor(config), ReleaseInstall::Route::SystemPackage);
    // The package URL comes from the version file, the same way the program finds it.
    const QString url = UpdateCheck::run(config).packageUrl;
    const ReleaseInstall::Outcome outcome = ReleaseInstall::fetchPackage(config, url);
    ASSERT_TRUE(outcome.ok) << outcome.reason.toStdString();
    EXPECT_EQ(readFile(outcome.packageFile), Package);

    // A package under the archive's manifest kind, or a changed one, is refused and removed.
    site.put(QStringLiteral("/update/pkg/tallicor.deb"), QByteArray(Package).replace('d', 'e'));
    // The package on the site is now changed, so its signed manifest no longer matches and the
    // second fetch fails.
    const ReleaseInstall::Outcome changed = ReleaseInstall::fetchPackage(config, url);
    EXPECT_FALSE(changed.ok);
    // The refused fetch leaves the earlier verified file untouched.
    EXPECT_EQ(readFile(outcome.packageFile), Package) << "the verified earlier download stays as it was";
    // Only the earlier package remains; the refused download left nothing behind.
    EXPECT_EQ(downloadFolderFiles(), QStringList{QStringLiteral("tallicor-update.deb")});
}

class ScriptDownloadTest : public UpdateSiteFixture
{
};

TEST_F(ScriptDownloadTest, DownloadsTheVerifiedScriptOfThisVersion)
{
    publishRelease();
    // The target folder does not exist yet, so the download itself has to create it.
    const QString target = dir.file(QStringLiteral("program-update/update.sql"));
    QString reason;
    ASSERT_TRUE(DownloadUpdateScript(config(), target, &reason)) << reason.toStdString();
    EXPECT_EQ(readFile(target), Script);
}

TEST_F(ScriptDownloadTest, RefusesAndKeepsTheEarlierFile)
{
    const QString script = QStringLiteral("/update/update.sql");
    const QString manifest = QStringLiteral("/update/update.sql.manifest");
    const struct
    {
        const char* name;
        std::function<void(UpdateConfig&)> arrange;
    } cases[] = {
        {"script missing (404)", [&](UpdateConfig&) { site.remove(script); }},
        {"site unreachable", [&](UpdateConfig& c) { c.scriptUrl = onClosedPort(script); }},
        {"manifest missing", [&](UpdateConfig&) { site.remove(manifest); }},
        {"script of another version", [&](UpdateConfig&) { site.put(manifest, signer.manifest("script", "9.9.9", Script)); }},
        {"script altered after signing",
         [&](UpdateConfig&) { site.put(script, QByteArray(Script).replace("UPDATE", "DELETE")); }},
        {"script truncated", [&](UpdateConfig&) { site.put(script, Script.left(20)); }},
        {"script cut short", [&](UpdateConfig&) { site.putCutShort(script, Script.left(20), Script.size()); }},
        {"no update key", [&](UpdateConfig& c) { c.publicKey.clear(); }},
    };
    // The target's folder is created once here, since each case below first writes the earlier
    // file into it.
    const QString target = dir.file(QStringLiteral("program-update/update.sql"));
    QDir().mkpath(QFileInfo(target).absolutePath());
    for (const auto& c : cases) {
        publishRelease();
        // Before each case the target holds the text "earlier", which a refused download must
        // leave as it is.
        QFile earlier(target);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
        earlier.close();
        UpdateConfig config = this->config();
        c.arrange(config);
        QString reason;
        EXPECT_FALSE(DownloadUpdateScript(config, target, &reason)) << c.name;
        EXPECT_FALSE(reason.isEmpty()) << c.name;
        EXPECT_EQ(readFile(target), QByteArray("earlier")) << c.name;
        // Hidden files are listed too, so a leftover temporary or partial file would show up next
        // to update.sql.
        EXPECT_EQ(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("update.sql")})
            << c.name;
    }
}

} // namespace
