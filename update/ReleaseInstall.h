#pragma once
#include "update/UpdateConfig.h"
#include "update/VerifiedDownload.h"

#include <QString>
#include <QStringList>
#include <atomic>

// Installing a newer release. How depends on where the program is: one run from its own folder
// replaces that folder with the release archive and starts again; one installed under a system
// prefix belongs to the package manager, so the release's package is downloaded and verified and
// handed to the desktop's package installer (never installed with raised rights by this program).
struct ReleaseInstall
{
    enum class Route { ProgramFolder, SystemPackage };

    struct Outcome
    {
        bool ok = false;
        VerifiedDownload::Failure failure = VerifiedDownload::Failure::None;
        QString reason;      // for the user, when not ok
        QString version;     // of the release, from its signed manifest
        QString packageFile; // SystemPackage: the verified package to open
        QString program;     // ProgramFolder: what to start once this process has ended
        QStringList arguments;
    };

    static Route routeFor(const UpdateConfig& config);

    // Downloads and verifies the archive, unpacks it beside the program folder, checks that it
    // holds the program, and swaps the folders. Nothing changes in the program folder unless
    // every step before the swap succeeded.
    static Outcome installArchive(const UpdateConfig& config, const std::atomic<bool>* cancel = nullptr);
    // Downloads and verifies the package at packageUrl into the download folder.
    static Outcome fetchPackage(const UpdateConfig& config, const QString& packageUrl,
                                const std::atomic<bool>* cancel = nullptr);

    // Only a newer release is ever installed: an old signed release sent again is refused.
    static VerifiedDownload::VersionRule newerThan(const QString& programVersion);
    static constexpr qint64 MaxArchiveBytes = qint64(1) << 30;
};
