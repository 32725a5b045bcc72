/*
 * Holds one process-wide cleanup record that start-up fills step by step and afterFatalError
 * consumes. Each part is cleared as it is used, so a second call does nothing more than a release
 * of a lock already dropped.
 */
#include "shell/ui/main/RunCleanup.h"

#include "shell/Settings.h"
#include "shell/ui/main/DataFolderLock.h"

#include <QFile>

RunCleanup& RunCleanup::instance()
{
    static RunCleanup cleanup;
    return cleanup;
}

void RunCleanup::afterFatalError()
{
    if (running_ && !settingsFile_.isEmpty())
        Settings::instance().save(settingsFile_);
    settingsFile_.clear();
    if (running_ && restStep_) {
        // The step is moved out and cleared before it runs, so a throw or a nested afterFatalError
        // cannot run it twice.
        const std::function<void()> step = std::move(restStep_);
        restStep_ = nullptr;
        try {
            step();
        } catch (...) {
            // The process is ending; the plain database stays where it is.
        }
    }
    running_ = false;
    if (!marker_.isEmpty())
        QFile::remove(marker_);
    marker_.clear();
    releaseLock();
}

void RunCleanup::releaseLock()
{
    if (lock_)
        lock_->release();
    lock_ = nullptr;
}

void RunCleanup::reset()
{
    lock_ = nullptr;
    settingsFile_.clear();
    marker_.clear();
    running_ = false;
    restStep_ = nullptr;
}
