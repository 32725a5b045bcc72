#pragma once
#include "update/Downloader.h"
#include "update/UpdateConfig.h"
#include "update/UpdateManifest.h"

#include <QString>
#include <atomic>
#include <functional>

// The one way a release file reaches the disk: its signed manifest first (the file's address with
// ".manifest" added to its path), then the file itself, which counts only when it has exactly the
// manifest's size and SHA-256. A refused file is removed; nothing half-checked stays behind.
class VerifiedDownload
{
public:
    enum class Failure { None, NoKey, Unreachable, BadManifest, WrongRelease, BadFile };

    struct Result
    {
        bool ok = false;
        Failure failure = Failure::None;
        QString reason; // for the user
        UpdateManifest manifest;
    };

    // A check of the manifest's version beyond its signature: false refuses the file with the reason.
    using VersionRule = std::function<bool(const QString& version, QString* reason)>;

    VerifiedDownload(const UpdateConfig& config, const std::atomic<bool>* cancel = nullptr);

    // Downloads url into targetFile when its manifest is signed by the update key, names kind and
    // passes versionRule.
    Result fetch(const QString& url, const QString& kind, const QString& targetFile, const VersionRule& versionRule) const;

    static QString manifestUrl(const QString& fileUrl);

private:
    UpdateConfig config_;
    Downloader downloader_;
};

// Downloads the database update script of this program's version into targetFile (replaced only
// when the new one is verified). True when it arrived and matches its signed manifest; otherwise
// false with the reason for the user, and targetFile as it was.
bool DownloadUpdateScript(const UpdateConfig& config, const QString& targetFile, QString* reason);
