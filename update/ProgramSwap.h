#pragma once
#include <QString>
#include <QStringList>

// Puts a new program folder in place of the running one in one step: the user's data folders are
// moved into the new folder first, then the two folders trade places with a single rename
// (renameat2 RENAME_EXCHANGE), so at no moment is there no program at the program's path. The old
// program stays beside it as "<folder>.previous" (an older one there is removed).
struct ProgramSwap
{
    // Folders of the program folder that hold the user's own files and go with them: the data
    // folder "user" of a program run from its own folder.
    static QStringList carriedFolders() { return {QStringLiteral("user")}; }

    // programFolder and newFolder are siblings on one file system. False, with the reason and
    // everything moved back, when the swap cannot be made.
    static bool replace(const QString& programFolder, const QString& newFolder, QString* reason,
                        const QStringList& carried = carriedFolders());
    static QString previousFolderOf(const QString& programFolder);
    static QString incomingFolderOf(const QString& programFolder);

    // A swap cut short (the process killed after the user's folders moved into the new program
    // and before the exchange) leaves them in "<folder>.incoming", where the program would not
    // find them and the next update would delete them with the unpacked release: each carried
    // folder missing from the program folder is moved back. Run before the data folder is chosen
    // and before an update unpacks. The folders moved back; a reason when one cannot be, or when
    // the program folder has one of that name too (both are kept, and an update must not go on).
    static QStringList recover(const QString& programFolder, QString* reason,
                               const QStringList& carried = carriedFolders());

    // A release archive carries plain files only, while a program folder may hold symbolic links
    // the installation made for itself (the engine's plugin folder of the system). Each such link of
    // programFolder (outside the carried folders) that newFolder lacks is made again there, with the
    // same target. False, with the reason, when one cannot be made.
    static bool copyLinks(const QString& programFolder, const QString& newFolder, QString* reason,
                          const QStringList& carried = carriedFolders());
};
