#pragma once
#include <QString>
#include <functional>

class DataFolderLock;

// What a run still owes its data folder when it ends early (a fatal error at start-up or later):
// the settings of the run saved, the running marker it created removed, the folder's lock
// released. A normal close does the same through the close handler; a close that fails half-way
// only releases the lock, leaving unwritten files as they were.
class RunCleanup
{
public:
    static RunCleanup& instance();

    // The lock held for the data folder; released at every kind of end.
    void setLock(DataFolderLock* lock) { lock_ = lock; }
    // The settings were read from this file: an early end of a run that has begun writes the
    // run's values back.
    void setSettingsFile(const QString& file) { settingsFile_ = file; }
    // The run has begun (past the password step); markerFile is the marker it created, empty when
    // it could not (a marker left by a crash is not this run's to remove).
    void runStarted(const QString& markerFile)
    {
        running_ = true;
        marker_ = markerFile;
    }
    // The close handler removed the marker itself.
    void clearMarker() { marker_.clear(); }
    // Brings the data folder to rest (closing the database, encrypting it) when a run that has
    // begun ends on a fatal error, so that an error never leaves a protected database decrypted.
    void setRestStep(std::function<void()> step) { restStep_ = std::move(step); }

    // After a fatal error: saves the settings (once the run has begun; a start refused before it
    // leaves the file alone), runs the rest step, removes this run's marker, releases the lock.
    // Problems are left as they are: the process is ending and has shown its message.
    void afterFatalError();
    void releaseLock();
    // Forgets everything (tests start several runs in one process).
    void reset();

private:
    DataFolderLock* lock_ = nullptr;
    QString settingsFile_;
    QString marker_;
    bool running_ = false;
    std::function<void()> restStep_;
};
