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
};
