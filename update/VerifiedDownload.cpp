/*
 * Fetches a release file only after a signed manifest vouches for it. fetch first requires a
 * decodable public key. It then downloads and verifies the manifest at manifestUrl, checks its
 * kind and optional version rule, and only then streams the file into a ".unverified" sibling.
 * That sibling is hashed with SHA-256 and renamed over the target only on a match; on a mismatch
 * or a failed rename it is removed, so targetFile keeps its earlier content. DownloadUpdateScript
 * applies this to the database script, requiring the manifest's version to equal the program's
 * own.
 */
#include "update/VerifiedDownload.h"

#include <QCryptographicHash>
#include <QFile>
#include <QUrl>

#include <cstdio>

// cancel may be null, as the header's default gives; the Downloader takes it together with the
// config's CA file.
VerifiedDownload::VerifiedDownload(const UpdateConfig& config, const std::atomic<bool>* cancel)
    : config_(config), downloader_([&] {
          Downloader::Options options;
          options.caFile = config.caFile;
          options.cancel = cancel;
          return options;
      }())
{
}

QString VerifiedDownload::manifestUrl(const QString& fileUrl)
{
    QUrl url(fileUrl);
    url.setPath(url.path() + QStringLiteral(".manifest"));
    return url.toString();
}

VerifiedDownload::Result VerifiedDownload::fetch(const QString& url, const QString& kind, const QString& targetFile,
                                                 const VersionRule& versionRule) const
{
    Result result;
    const auto fail = [&result](Failure failure, const QString& reason) {
        result.failure = failure;
        result.reason = reason;
        return result;
    };
    // The key is checked before any network traffic, so a missing key ends with NoKey without
    // contacting the site.
    if (UpdateManifest::decodePublicKey(config_.publicKey).isEmpty())
        return fail(Failure::NoKey, QStringLiteral("This installation has no update key, so a downloaded update "
                                                   "cannot be verified and is never installed."));
    QByteArray manifestFile;
    const Downloader::Result got = downloader_.fetch(manifestUrl(url), UpdateManifest::MaxBytes, &manifestFile);
    if (!got.ok)
        return fail(Failure::Unreachable, got.reason);
    QString why;
    const std::optional<UpdateManifest> manifest = UpdateManifest::verify(manifestFile, config_.publicKey, &why);
    if (!manifest)
        return fail(Failure::BadManifest, why);
    // A correctly signed manifest of another kind, for example a package manifest offered where a
    // script is asked for, is still refused here.
    if (manifest->kind != kind)
        return fail(Failure::WrongRelease, QStringLiteral("The release manifest describes a %1, not a %2.").arg(manifest->kind, kind));
    if (versionRule && !versionRule(manifest->version, &why))
        return fail(Failure::WrongRelease, why);

    // The signed size is given for both size arguments, so the download is held to what the
    // manifest states.
    const Downloader::Result file = downloader_.fetchToFile(url, targetFile + QStringLiteral(".unverified"),
                                                            manifest->size, manifest->size);
    if (!file.ok)
        return fail(file.status == 200 ? Failure::BadFile : Failure::Unreachable, file.reason);
    const QString unverified = targetFile + QStringLiteral(".unverified");
    QFile in(unverified);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The && skips hashing when the file cannot be opened, and read then stays false.
    const bool read = in.open(QIODevice::ReadOnly) && hash.addData(&in);
    in.close();
    if (!read || hash.result() != manifest->sha256) {
        QFile::remove(unverified);
        return fail(Failure::BadFile, QStringLiteral("%1 does not match its signed manifest.").arg(url));
    }
    // rename() replaces an earlier download in one step.
    if (std::rename(QFile::encodeName(unverified).constData(), QFile::encodeName(targetFile).constData()) != 0) {
        QFile::remove(unverified);
        return fail(Failure::BadFile, QStringLiteral("%1 cannot be renamed to %2.").arg(unverified, targetFile));
    }
    // The verified manifest goes back to the caller with the file.
    result.ok = true;
    result.manifest = *manifest;
    return result;
}

bool DownloadUpdateScript(const UpdateConfig& config, const QString& targetFile, QString* reason)
{
    // A script of another release would bring the database to a version this program is not.
    const auto sameVersion = [&config](const QString& version, QString* why) {
        // The match is exact text: a script manifest saying "3.5.24" is refused by a program whose
        // version text is "3.5.24 (Build 7)".
        if (version == config.programVersion)
            return true;
        *why = QStringLiteral("The update script is for version %1, not %2.").arg(version, config.programVersion);
        return false;
    };
    const VerifiedDownload::Result result =
        VerifiedDownload(config).fetch(config.scriptUrl, QStringLiteral("script"), targetFile, sameVersion);
    // reason may be null, and it is left untouched on success.
    if (!result.ok && reason)
        *reason = result.reason;
    return result.ok;
}
