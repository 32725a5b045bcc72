/*
 * Keeps a data folder in step with a folder that a file-sync service shares between computers, and
 * settles that service's conflicted copies. startUp first plans where to look, then resolves
 * conflicts there, and copies shared files in only when none were found; copyOut is the separate
 * path back out. Every file copy goes through copyChecked, which writes beside the target,
 * verifies by sha256 and renames over it. A JSON state file in the data folder records the hash of
 * each file this computer last copied out, so copyIn does not take back its own copies.
 */
#include "sync/SharedFolder.h"
#include "shell/CrashPoints.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kDatabase = QStringLiteral("Tallicor.mdb");
const QString kEncrypted = QStringLiteral("Tallicor.enc");
const QString kVault = QStringLiteral("Passwords.enc");
const QString kNotes = QStringLiteral("Tallicor.dat");
const QString kArchive = QStringLiteral("Dropbox Conflict Archive");
constexpr qint64 kMaxStateSize = 64 * 1024;

QString slashed(const QString& folder)
{
    QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    // The trailing slash keeps prefix tests to whole folder names: "/home/u/Sync/" is no prefix of
    // "/home/u/SyncOther/".
    return clean.endsWith(u'/') ? clean : clean + u'/';
}

// The folder's entries on the disk after a rename in it.
void syncFolderOf(const QString& path)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QByteArray hashOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return hash.addData(&file) ? hash.result().toHex() : QByteArray();
}

QStringList exchangedFiles(bool useEncryption)
{
    // Only one form of the database travels, plain or encrypted by the setting, together with the
    // password vault and the notes file.
    return {useEncryption ? kEncrypted : kDatabase, kVault, kNotes};
}

QJsonObject readState(const QString& dataFolder)
{
    QFile file(SharedFolder::stateFile(dataFolder));
    // An oversized, unreadable or non-JSON state gives an empty object, so copyIn then decides by
    // content and times alone.
    if (file.size() > kMaxStateSize || !file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

void writeState(const QString& dataFolder, const QJsonObject& state)
{
    const QString path = SharedFolder::stateFile(dataFolder);
    QFile file(path + QStringLiteral(".tmp"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(QJsonDocument(state).toJson()) >= 0) {
        file.close();
        // Written beside the state file and renamed over it, so a reader never sees half a state;
        // on any failure the old state stays.
        std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData());
    }
}

} // namespace

QString SharedFolder::stateFile(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("SharedFolder.state"));
}

bool SharedFolder::isConflictName(const QString& fileName)
{
    // Conflicted copies are recognised by this phrase in their name, in any letter case.
    return fileName.contains(QLatin1String("conflicted copy"), Qt::CaseInsensitive);
}

SharedFolder::Plan SharedFolder::plan(const Config& config)
{
    Plan plan;
    plan.scanFolder = config.dataFolder;
    if (!config.copyEnabled || config.sharedFolder.isEmpty())
        return plan;
    // The shared root is the folder that holds the program's shared folder.
    const QString root = slashed(QFileInfo(QDir::cleanPath(config.sharedFolder)).absolutePath());
    if (slashed(config.dataFolder).startsWith(root, Qt::CaseInsensitive)) {
        plan.switchOff = true;
        return plan;
    }
    plan.scanFolder = config.sharedFolder;
    plan.copying = true;
    return plan;
}

QString SharedFolder::computerOf(const QString& fileName)
{
    // From "Tallicor (Office's conflicted copy).mdb" this returns "Office": the text between the
    // first '(' and the next apostrophe, trimmed and cut to 100 characters; no such pair gives
    // empty.
    const qsizetype open = fileName.indexOf(u'(');
    const qsizetype apostrophe = fileName.indexOf(u'\'', open + 1);
    if (open < 0 || apostrophe < 0)
        return {};
    return fileName.mid(open + 1, apostrophe - open - 1).trimmed().left(100);
}

std::vector<SharedFolder::Conflict> SharedFolder::findConflicts(const QString& scanFolder)
{
    const QDir dir(scanFolder);
    // Patterns are tried in this order and only the first one with any conflicted copy is
    // returned, so settings conflicts are settled before database and vault ones; symbolic links
    // are never offered.
    for (const char* pattern : {"Tallicor*.ini", "Tallicor*.mdb", "Tallicor*.enc", "Passwords*.enc"}) {
        std::vector<Conflict> group;
        const QFileInfoList files = dir.entryInfoList({QString::fromLatin1(pattern)}, QDir::Files | QDir::Hidden,
                                                      QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& info : files) {
            if (!isConflictName(info.fileName()) || info.isSymLink())
                continue;
            group.push_back({info.fileName(), computerOf(info.fileName()), info.lastModified()});
        }
        if (!group.empty())
            return group;
    }
    return {};
}

bool SharedFolder::copyChecked(const QString& source, const QString& target, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QFileInfo from(source);
    // A symbolic link at either end is refused, so a copy neither reads through one nor replaces
    // one.
    if (from.isSymLink() || QFileInfo(target).isSymLink())
        return fail(QStringLiteral("%1: symbolic links are not followed.").arg(from.isSymLink() ? source : target));
    const QString temporary = target + QStringLiteral(".copying");
    // A leftover temporary from an earlier interrupted copy is removed first.
    QFile::remove(temporary);
    QFile in(source);
    QFile out(temporary);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1 cannot be read: %2").arg(source, in.errorString()));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("%1 cannot be written: %2").arg(temporary, out.errorString()));
    QCryptographicHash written(QCryptographicHash::Sha256);
    // Copies in 1 MiB blocks while hashing what was written; a read error ends the loop and the
    // comparison below decides.
    while (!in.atEnd()) {
        const QByteArray block = in.read(1 << 20);
        if (block.isEmpty() && in.error() != QFileDevice::NoError)
            break;
        written.addData(block);
        if (out.write(block) != block.size()) {
            out.close();
            out.remove();
            return fail(QStringLiteral("%1 cannot be written: %2").arg(temporary, out.errorString()));
        }
    }
    // On the disk, not only in the cache, before it may replace anything: a power cut after the
    // rename must not find an empty or partial file under the target's name.
    const bool flushed = out.flush() && ::fsync(out.handle()) == 0;
    out.close();
    in.close();
    // The copy counts only when it reads back as the source did.
    if (!flushed || hashOf(temporary) != written.result().toHex() || hashOf(source) != written.result().toHex()) {
        QFile::remove(temporary);
        return fail(QStringLiteral("The copy of %1 did not match it.").arg(source));
    }
    crashPoint("shared.copy.temporary-written");
    {
        // The temporary takes the source's modification time, so copyIn's newer-than test compares
        // the times the files had where they were made.
        QFile stamp(temporary);
        if (stamp.open(QIODevice::ReadWrite))
            stamp.setFileTime(from.lastModified(), QFileDevice::FileModificationTime);
    }
    // rename replaces the target in one step, so the target is either the old file or the full
    // copy; syncFolderOf then flushes the folder entry.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(temporary);
        return fail(QStringLiteral("%1 cannot be replaced.").arg(target));
    }
    syncFolderOf(target);
    crashPoint("shared.copy.renamed");
    return true;
}

QString SharedFolder::archive(const QString& scanFolder, const QDateTime& now, QString* error)
{
    // Each archive is a new subfolder named by the time to the second, under the archive folder
    // inside the scanned folder.
    const QString folder = QDir(scanFolder).filePath(kArchive + u'/' + now.toString(QStringLiteral("yyyy-MM-dd hh-mm-ss")));
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("The archive folder %1 cannot be created.").arg(folder);
        return {};
    }
    // Every regular file of the scanned folder, conflicted or not, is copied; subfolders such as
    // the archive itself are not listed, and the first failed copy abandons the archive with its
    // error.
    const QFileInfoList files = QDir(scanFolder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& info : files) {
        if (info.isSymLink())
            continue;
        if (!copyChecked(info.absoluteFilePath(), QDir(folder).filePath(info.fileName()), error))
            return {};
    }
    return folder;
}

QStringList SharedFolder::takeVersion(const QString& scanFolder, const QString& dataFolder, const Conflict& chosen)
{
    QStringList problems;
    const QDir scan(scanFolder);
    // completeBaseName keeps the conflict marker, so the matching .mdb, .enc and .dat files of the
    // same conflicted set are taken together.
    const QString stem = QFileInfo(chosen.file).completeBaseName();
    const bool vault = stem.startsWith(QLatin1String("Passwords"), Qt::CaseInsensitive);
    const bool otherFolder = slashed(scanFolder) != slashed(dataFolder);
    for (const QString& extension : {QStringLiteral(".mdb"), QStringLiteral(".enc"), QStringLiteral(".dat")}) {
        const QString candidate = scan.filePath(stem + extension);
        if (!QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink())
            continue;
        // A ".enc" file is the password vault when the stem starts with Passwords, else the
        // encrypted database.
        QString local = extension == QLatin1String(".mdb") ? kDatabase
                      : extension == QLatin1String(".dat") ? kNotes
                      : vault                              ? kVault
                                                           : kEncrypted;
        QString error;
        // When the scanned folder is the shared one, the chosen file is first copied into the data
        // folder; if that fails its shared rename is skipped too.
        if (otherFolder && !copyChecked(candidate, QDir(dataFolder).filePath(local), &error)) {
            problems << error;
            continue;
        }
        // Renamed over the file it replaces, so that no moment is left without one.
        if (std::rename(QFile::encodeName(candidate).constData(), QFile::encodeName(scan.filePath(local)).constData()) != 0)
            problems << QStringLiteral("%1 cannot replace %2.").arg(candidate, scan.filePath(local));
    }
    return problems;
}

QStringList SharedFolder::deleteConflicts(const QString& scanFolder)
{
    QStringList problems;
    // Deletes every conflicted copy in the folder, not only the group that was offered, hidden and
    // system files included.
    const QFileInfoList files = QDir(scanFolder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& info : files) {
        if (isConflictName(info.fileName()) && !QFile::remove(info.absoluteFilePath()))
            problems << QStringLiteral("%1 cannot be deleted.").arg(info.absoluteFilePath());
    }
    return problems;
}

QStringList SharedFolder::copyIn(const Config& config)
{
    QStringList problems;
    const QJsonObject state = readState(config.dataFolder);
    for (const QString& name : exchangedFiles(config.useEncryption)) {
        const QFileInfo shared(QDir(config.sharedFolder).filePath(name));
        const QFileInfo local(QDir(config.dataFolder).filePath(name));
        if (!shared.exists() && !shared.isSymLink())
            continue;
        if (shared.isSymLink()) {
            problems << QStringLiteral("%1 is a symbolic link and was not copied.").arg(shared.filePath());
            continue;
        }
        const QByteArray sharedHash = hashOf(shared.filePath());
        // A shared file whose hash matches the one recorded at this computer's last copyOut is its
        // own copy and is skipped.
        if (state.value(name).toString().toLatin1() == sharedHash)
            continue; // what this computer put there itself
        if (local.exists() && sharedHash == hashOf(local.filePath()))
            continue;
        // A local file newer than the shared one is kept and reported rather than overwritten.
        if (local.exists() && local.lastModified() > shared.lastModified()) {
            problems << QStringLiteral("%1 is newer than the shared copy and was kept; the shared copy was not taken.")
                            .arg(local.filePath());
            continue;
        }
        QString error;
        if (!copyChecked(shared.filePath(), local.filePath(), &error))
            problems << error;
    }
    return problems;
}

QStringList SharedFolder::copyOut(const Config& config)
{
    QStringList problems;
    if (!QDir().mkpath(config.sharedFolder))
        return {QStringLiteral("The shared folder %1 cannot be created.").arg(config.sharedFolder)};
    QJsonObject state = readState(config.dataFolder);
    const QDir shared(config.sharedFolder);
    for (const QString& name : exchangedFiles(config.useEncryption)) {
        const QString local = QDir(config.dataFolder).filePath(name);
        if (!QFileInfo::exists(local))
            continue;
        QString error;
        if (!copyChecked(local, shared.filePath(name), &error)) {
            problems << error;
            continue;
        }
        // The hash is read back from the shared file after the copy and stored for copyIn's
        // own-copy test.
        state.insert(name, QString::fromLatin1(hashOf(shared.filePath(name))));
        crashPoint("shared.copy-out.file");
        // After one form of the database is copied, the other form is deleted from the shared
        // folder so only the current one remains there.
        if (name == kDatabase || name == kEncrypted) {
            const QString other = shared.filePath(name == kDatabase ? kEncrypted : kDatabase);
            if (QFileInfo::exists(other) && !QFileInfo(other).isSymLink() && !QFile::remove(other))
                problems << QStringLiteral("%1 cannot be deleted.").arg(other);
        }
    }
    // The state is written once after all files, also when some copies failed; files that failed
    // keep their old entries.
    writeState(config.dataFolder, state);
    crashPoint("shared.copy-out.done");
    return problems;
}

SharedFolder::Outcome SharedFolder::resolveConflicts(const QString& scanFolder, const QString& dataFolder,
                                                     const QDateTime& now, const Chooser& choose)
{
    Outcome outcome;
    const std::vector<Conflict> conflicts = findConflicts(scanFolder);
    if (conflicts.empty())
        return outcome;
    QString error;
    // The whole folder is archived before the chooser is asked; if archiving fails nothing is
    // chosen or deleted.
    outcome.archiveFolder = archive(scanFolder, now, &error);
    if (outcome.archiveFolder.isEmpty()) {
        outcome.resolution = Resolution::ArchiveFailed;
        outcome.problems << error;
        return outcome;
    }
    const std::optional<int> choice = choose(conflicts, scanFolder);
    // No choice means exit: the conflicted copies are left in place.
    if (!choice) {
        outcome.resolution = Resolution::Exit;
        return outcome;
    }
    // An index outside the list, such as -1, keeps the current files; either way all conflicted
    // copies are then deleted.
    if (*choice >= 0 && *choice < int(conflicts.size())) {
        outcome.resolution = Resolution::TookVersion;
        outcome.problems << takeVersion(scanFolder, dataFolder, conflicts[size_t(*choice)]);
    } else {
        outcome.resolution = Resolution::KeptCurrent;
    }
    outcome.problems << deleteConflicts(scanFolder);
    return outcome;
}

SharedFolder::StartResult SharedFolder::startUp(const Config& config, const QDateTime& now, const Chooser& choose)
{
    StartResult result;
    result.plan = plan(config);
    result.conflicts = resolveConflicts(result.plan.scanFolder, config.dataFolder, now, choose);
    // copyIn runs only when the resolution is still NoConflict and the plan copies, so a run that
    // archived, chose or exited does not copy in.
    if (result.conflicts.resolution == Resolution::NoConflict && result.plan.copying)
        result.copyProblems = copyIn(config);
    return result;
}
