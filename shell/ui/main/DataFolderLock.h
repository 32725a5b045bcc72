#pragma once
#include <QLockFile>
#include <QString>
#include <memory>

// One running program per data folder: the embedded engine lets one process open the database,
// and two programs would overwrite each other's settings and marker. Taken before anything in
// the folder is touched and held until the process ends.
class DataFolderLock
{
public:
    static constexpr char FileName[] = "Tallicor.lock";

    explicit DataFolderLock(const QString& dataFolder);

    enum class Result {
        Locked,          // this process holds the folder
        HeldByOther,     // another running program holds it
        NoFolder,        // the folder does not exist (the database check reports it)
        Failed,          // the lock file cannot be written
    };
    Result acquire();
    // Gives the folder back before the process ends (an early exit skips the destructors).
    void release();
    // The message for HeldByOther and Failed.
    QString message(Result result) const;

private:
    QString dataFolder_;
    std::unique_ptr<QLockFile> lock_;
};
