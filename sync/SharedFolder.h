#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// The data files kept in a shared folder that a file-syncing client copies between computers:
// where conflicts are looked for, the conflicted copies it leaves, their archive, and the
// copies into the data folder at start and back out at close.
//
// Every copy is made beside its target and renamed into place after its content was checked,
// carries its source's modification time, and never follows a symbolic link. What went wrong is
// returned as messages for the user.
class SharedFolder
{
public:
    struct Config
    {
        QString dataFolder;
        QString sharedFolder; // the program's folder inside the shared folder
        bool copyEnabled = false;
        bool useEncryption = false;
    };

    struct Plan
    {
        QString scanFolder;
        bool copying = false;   // copy in at start and out at close
        bool switchOff = false; // the data folder lies inside the shared folder: copying is turned off for good
    };
    static Plan plan(const Config& config);

    struct Conflict
    {
        QString file;     // its name in the scan folder
        QString computer; // the computer that kept this version
        QDateTime modified;
    };
    // The conflicted copies of the first group that has any: settings, plain database,
    // encrypted database, vault.
    static std::vector<Conflict> findConflicts(const QString& scanFolder);
    // "Office PC" from "Tallicor (Office PC's conflicted copy 2026-01-02).mdb".
    static QString computerOf(const QString& fileName);

    // Copies every file of the scan folder into "Dropbox Conflict Archive/<now>/" and checks
    // each copy. Returns the archive folder, or an empty string (with the reason in error)
    // when any file could not be archived: then nothing may be deleted.
    static QString archive(const QString& scanFolder, const QDateTime& now, QString* error);

    // Takes the chosen conflicted copy: each of its forms (.mdb, .enc, .dat) found in the scan
    // folder replaces the file of its kind there, and in the data folder when that is another
    // folder, so the program runs on the version the user chose.
    static QStringList takeVersion(const QString& scanFolder, const QString& dataFolder, const Conflict& chosen);
    // Deletes the files whose name contains "conflicted copy"; returns the messages of failures.
    static QStringList deleteConflicts(const QString& scanFolder);

    // The conflict handling of a start: archive everything, let the chooser pick (an index of
    // the conflicts, -1 for the files as they are, nothing to end the program), take that
    // version and delete the conflicted copies. When the archive fails nothing is deleted.
    enum class Resolution { NoConflict, KeptCurrent, TookVersion, Exit, ArchiveFailed };
    struct Outcome
    {
        Resolution resolution = Resolution::NoConflict;
        QString archiveFolder;
        QStringList problems;
    };
    using Chooser = std::function<std::optional<int>(const std::vector<Conflict>& conflicts, const QString& scanFolder)>;
    static Outcome resolveConflicts(const QString& scanFolder, const QString& dataFolder, const QDateTime& now,
                                    const Chooser& choose);

    // The whole start-up step: conflict handling in the planned folder, then the copy-in
    // when there was no conflict and copying is on.
    struct StartResult
    {
        Plan plan;
        Outcome conflicts;
        QStringList copyProblems;
    };
    static StartResult startUp(const Config& config, const QDateTime& now, const Chooser& choose);

    // At start: the shared copies replace the local ones, but only those that changed since
    // this computer last copied them out, and never a local file that is newer.
    static QStringList copyIn(const Config& config);
    // At close: the local files replace the shared copies; the other database form is removed
    // from the shared folder once the copy is in place.
    static QStringList copyOut(const Config& config);

    // The file that remembers what was last copied out (in the data folder).
    static QString stateFile(const QString& dataFolder);
    // Replaces target by a checked copy of source, with source's modification time.
    static bool copyChecked(const QString& source, const QString& target, QString* error);
    static bool isConflictName(const QString& fileName);
};
