/*
 * Installs a release in one of two ways chosen by routeFor. installArchive fetches the signed
 * archive, reads it into memory, returns the user's folders from any interrupted swap, and unpacks
 * beside the program folder. It then checks the program file, remakes the folder's links and lets
 * ProgramSwap trade the folders. fetchPackage only fetches and verifies the package, leaving it in
 * the download folder for the caller.
 */
#include "update/ReleaseInstall.h"

#include "update/ProgramSwap.h"
#include "update/ReleaseArchive.h"
#include "update/VersionNumber.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString withoutSlash(QString folder)
{
    // Trailing slashes go so that names built from the folder, such as "<folder>.incoming", sit
    // beside it: "/app/" becomes "/app", while "/" is kept.
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

ReleaseInstall::Outcome failed(VerifiedDownload::Failure failure, const QString& reason)
{
    ReleaseInstall::Outcome outcome;
    outcome.failure = failure;
    outcome.reason = reason;
    return outcome;
}

} // namespace

ReleaseInstall::Route ReleaseInstall::routeFor(const UpdateConfig& config)
{
    return config.systemInstalled ? Route::SystemPackage : Route::ProgramFolder;
}

VerifiedDownload::VersionRule ReleaseInstall::newerThan(const QString& programVersion)
{
    // Accepted only when VersionNumber::isOlder ranks the program's version below the offered one,
    // so the same version sent again is refused.
    return [programVersion](const QString& version, QString* reason) {
        if (VersionNumber::isOlder(programVersion, version))
            return true;
        *reason = QStringLiteral("The release offered (%1) is not newer than this program (%2).").arg(version, programVersion);
        return false;
    };
}

ReleaseInstall::Outcome ReleaseInstall::installArchive(const UpdateConfig& config, const std::atomic<bool>* cancel)
{
    using Failure = VerifiedDownload::Failure;
    const QString archiveFile = config.downloadFolder + QStringLiteral("release.tar");
    const VerifiedDownload::Result got = VerifiedDownload(config, cancel)
                                             .fetch(config.archiveUrl, QStringLiteral("archive"), archiveFile,
                                                    newerThan(config.programVersion));
    if (!got.ok)
        return failed(got.failure, got.reason);
    // The limit uses the manifest's size and is checked before the file is read whole into memory.
    if (got.manifest.size > MaxArchiveBytes) {
        QFile::remove(archiveFile);
        return failed(Failure::BadFile, QStringLiteral("The release archive is too large."));
    }
    QFile file(archiveFile);
    if (!file.open(QIODevice::ReadOnly))
        return failed(Failure::BadFile, QStringLiteral("%1 cannot be read: %2").arg(archiveFile, file.errorString()));
    const QByteArray archive = file.readAll();
    file.close();
    QFile::remove(archiveFile);

    // Beside the program folder, so that the swap is one rename on one file system.
    const QString programFolder = withoutSlash(config.programFolder);
    const QString incoming = ProgramSwap::incomingFolderOf(programFolder);
    // The user's folders of a swap cut short go home before the old unpacked release is removed.
    QString reason;
    // recover reports trouble only through reason, which starts empty, so a non-empty reason stops
    // before anything is deleted.
    ProgramSwap::recover(programFolder, &reason);
    if (!reason.isEmpty())
        return failed(Failure::BadFile, reason);
    // Leftovers of an earlier attempt are cleared, because unpack refuses a target that exists.
    QDir(incoming).removeRecursively();
    if (!ReleaseArchive::unpack(archive, incoming, &reason))
        return failed(Failure::BadFile, reason);
    // The release must hold the running executable's file name as an executable file.
    const QFileInfo program(incoming + u'/' + config.programFile);
    if (!program.isFile() || !program.isExecutable()) {
        QDir(incoming).removeRecursively();
        return failed(Failure::BadFile, QStringLiteral("The release archive holds no program \"%1\".").arg(config.programFile));
    }
    // copyLinks runs first so the new folder is complete before replace makes it the program. If
    // either fails, the incoming folder is removed.
    if (!ProgramSwap::copyLinks(programFolder, incoming, &reason) ||
        !ProgramSwap::replace(programFolder, incoming, &reason)) {
        QDir(incoming).removeRecursively();
        return failed(Failure::BadFile, reason);
    }
    Outcome outcome;
    outcome.ok = true;
    outcome.version = got.manifest.version;
    outcome.program = programFolder + u'/' + config.programFile;
    return outcome;
}

ReleaseInstall::Outcome ReleaseInstall::fetchPackage(const UpdateConfig& config, const QString& packageUrl,
                                                     const std::atomic<bool>* cancel)
{
    const QString packageFile = config.downloadFolder + QStringLiteral("tallicor-update.deb");
    const VerifiedDownload::Result got = VerifiedDownload(config, cancel)
                                             .fetch(packageUrl, QStringLiteral("package"), packageFile,
                                                    newerThan(config.programVersion));
    if (!got.ok)
        return failed(got.failure, got.reason);
    Outcome outcome;
    outcome.ok = true;
    outcome.version = got.manifest.version;
    outcome.packageFile = packageFile;
    return outcome;
}
