/*
 * Swaps a program folder for a new release while keeping the named subfolders ("carried") that
 * belong to the user. replace moves each carried folder into the new release, exchanges the two
 * folder paths in one renameat2 call, and then renames the old program to the ".previous" sibling.
 * copyLinks recreates the old tree's symbolic links inside the new release, and recover moves
 * carried folders back out of the ".incoming" sibling after an interrupted swap. crashPoint marks
 * the steps in between.
 */
#include "update/ProgramSwap.h"
#include "shell/CrashPoints.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString withoutSlash(QString folder)
{
    // Trailing slashes are dropped but a lone "/" is kept, so "/opt/app//" becomes "/opt/app" and
    // the ".previous" or ".incoming" suffix names a sibling folder.
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

bool move(const QString& from, const QString& to)
{
    // std::rename moves an entry within one file system; the result is true only when it
    // succeeded.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

QString ProgramSwap::previousFolderOf(const QString& programFolder)
{
    return withoutSlash(programFolder) + QStringLiteral(".previous");
}

QString ProgramSwap::incomingFolderOf(const QString& programFolder)
{
    return withoutSlash(programFolder) + QStringLiteral(".incoming");
}

QStringList ProgramSwap::recover(const QString& programFolder, QString* reason, const QStringList& carried)
{
    const QString current = withoutSlash(programFolder);
    const QString incoming = incomingFolderOf(current);
    QStringList recovered;
    for (const QString& name : carried) {
        const QFileInfo left(incoming + u'/' + name);
        // Only real folders are recovered; missing names and links are skipped.
        if (!left.isDir() || left.isSymLink())
            continue;
        if (QFileInfo::exists(current + u'/' + name)) {
            // Two folders of the user's: neither is chosen here, and the one left in the unpacked
            // release must not go with it.
            if (reason)
                *reason = QStringLiteral("The folder %1 was left by an update that did not finish, beside %2; both are "
                                         "kept, and no update is installed until one of them is moved away.")
                              .arg(left.filePath(), current + u'/' + name);
            continue;
        }
        if (!move(left.filePath(), current + u'/' + name)) {
            if (reason)
                *reason = QStringLiteral("The folder %1 cannot be moved back to %2: %3")
                              .arg(left.filePath(), current, QString::fromLocal8Bit(std::strerror(errno)));
            continue;
        }
        // Only names actually moved back are returned; reason holds the most recent problem, since
        // each failure overwrites it.
        recovered.append(name);
    }
    return recovered;
}

bool ProgramSwap::replace(const QString& programFolder, const QString& newFolder, QString* reason,
                          const QStringList& carried)
{
    const QString current = withoutSlash(programFolder);
    const QString incoming = withoutSlash(newFolder);
    const auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    for (const QString& name : carried)
        if (QFileInfo::exists(incoming + u'/' + name))
            return fail(QStringLiteral("The new program brings a folder \"%1\" of its own; the user's would be lost.").arg(name));

    QStringList moved;
    const auto moveBack = [&] {
        for (const QString& name : moved)
            move(incoming + u'/' + name, current + u'/' + name);
    };
    for (const QString& name : carried) {
        const QFileInfo data(current + u'/' + name);
        if (!data.exists())
            continue;
        // A link or a non-folder under a carried name stops the swap, and moveBack returns every
        // folder already moved, in the order moved.
        if (data.isSymLink() || !data.isDir() || !move(data.filePath(), incoming + u'/' + name)) {
            moveBack();
            return fail(QStringLiteral("The folder %1 cannot be moved into the new program.").arg(data.filePath()));
        }
        moved.append(name);
        crashPoint("swap.carried");
    }
    // RENAME_EXCHANGE swaps both paths in one step: current then holds the new release with the
    // carried folders, and incoming holds the old program.
    if (renameat2(AT_FDCWD, QFile::encodeName(incoming).constData(), AT_FDCWD, QFile::encodeName(current).constData(),
                  RENAME_EXCHANGE) != 0) {
        const QString error = QString::fromLocal8Bit(std::strerror(errno));
        moveBack();
        return fail(QStringLiteral("The program folder %1 cannot be replaced: %2").arg(current, error));
    }
    crashPoint("swap.exchanged");
    // incoming now holds the old program: keep it as the previous version.
    const QString previous = previousFolderOf(current);
    // The older previous copy is removed first because rename cannot move a folder onto a
    // non-empty folder.
    QDir(previous).removeRecursively();
    // Should this rename fail, the old program simply stays under the incoming name.
    move(incoming, previous);
    crashPoint("swap.done");
    return true;
}

bool ProgramSwap::copyLinks(const QString& programFolder, const QString& newFolder, QString* reason,
                            const QStringList& carried)
{
    const QDir current(withoutSlash(programFolder));
    const QString incoming = withoutSlash(newFolder);
    QDirIterator it(current.path(), QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories); // links to folders are listed, not followed
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (!info.isSymLink())
            continue;
        const QString relative = current.relativeFilePath(path);
        // Links inside carried folders are skipped, since those folders move over whole.
        if (carried.contains(relative.section(u'/', 0, 0)))
            continue;
        const QString copy = incoming + u'/' + relative;
        // exists() follows the link, so isSymLink() also catches a link in the new release whose
        // target is missing.
        if (QFileInfo(copy).exists() || QFileInfo(copy).isSymLink())
            continue; // the new release brings that name itself
        char target[4096];
        const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target, sizeof target - 1);
        if (length < 0)
            continue;
        // readlink does not add a terminator, so one is written after the returned length.
        target[length] = '\0';
        // Missing parent folders are created, and the link text is copied unchanged, so a relative
        // link resolves from its new place.
        if (!QDir().mkpath(QFileInfo(copy).absolutePath()) || ::symlink(target, QFile::encodeName(copy).constData()) != 0) {
            if (reason)
                *reason = QStringLiteral("The link %1 cannot be made in the new program.").arg(relative);
            return false;
        }
    }
    return true;
}
