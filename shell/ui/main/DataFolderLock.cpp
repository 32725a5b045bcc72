/*
 * Takes the data folder's lock file through QLockFile without waiting, and turns the outcome into
 * a Result and a message for the user; release gives the lock back before the process exits.
 */
#include "shell/ui/main/DataFolderLock.h"

#include <QDir>
#include <QFileInfo>

DataFolderLock::DataFolderLock(const QString& dataFolder)
    : dataFolder_(dataFolder)
{
}

DataFolderLock::Result DataFolderLock::acquire()
{
    if (!QFileInfo(dataFolder_).isDir())
        return Result::NoFolder;
    lock_ = std::make_unique<QLockFile>(QDir(dataFolder_).filePath(QString::fromLatin1(FileName)));
    // A lock left by a program that crashed is recognised by its process id, never by its age.
    lock_->setStaleLockTime(0);
    // A timeout of 0 tries once and returns at once.
    if (lock_->tryLock(0))
        return Result::Locked;
    // LockFailedError means another live process holds the lock; any other error, such as missing
    // permission, counts as Failed.
    return lock_->error() == QLockFile::LockFailedError ? Result::HeldByOther : Result::Failed;
}

void DataFolderLock::release()
{
    if (lock_)
        lock_->unlock();
    // Resetting makes a second release do nothing.
    lock_.reset();
}

QString DataFolderLock::message(Result result) const
{
    const QString folder = QDir::toNativeSeparators(dataFolder_);
    switch (result) {
    case Result::HeldByOther:
        return QStringLiteral("Tallicor is already running with the data folder\r\n%1\r\n"
                              "Only one copy of the program can use its data at a time: "
                              "switch to the window that is open, or close it first.")
            .arg(folder);
    case Result::Failed:
        return QStringLiteral("Tallicor cannot write into its data folder\r\n%1\r\n"
                              "Check that the folder is writable.")
            .arg(folder);
    default:
        return {};
    }
}
