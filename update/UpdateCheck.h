#pragma once
#include "update/UpdateConfig.h"

#include <QString>
#include <atomic>
#include <mutex>

// Whether a newer version of the program exists: the site's version file against the program's
// own version.
struct UpdateCheck
{
    enum class Result { NotReachable, UpToDate, NewerAvailable };

    struct Outcome
    {
        Result result = Result::NotReachable;
        QString newestVersion; // from the version file
        QString packageUrl;    // the system package of that version, when the file names one
        QString reason;        // why the site was not reachable
    };

    // Blocking: downloads and reads the version file.
    static Outcome run(const UpdateConfig& config, const std::atomic<bool>* cancel = nullptr);
};

// One check at a time on a background thread of idle priority that ends by itself. The marks
// are the only state the thread shares with the main thread; the main thread polls them (the
// manual check's waiting loop, the main window's timer). Each check reports its own result: a
// start clears the previous one.
class BackgroundCheck
{
public:
    static BackgroundCheck& instance();

    // False when a check is already running (its result will serve the caller too).
    bool start(const UpdateConfig& config);
    bool running() const { return running_.load(); }
    bool finished() const { return finished_.load(); }
    // The finished check's outcome; call once finished() is true.
    UpdateCheck::Outcome outcome() const;
    // Stops a running transfer at shutdown; the thread ends soon after.
    void cancel() { cancel_.store(true); }

private:
    std::atomic<bool> running_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> cancel_{false};
    mutable std::mutex mutex_;
    UpdateCheck::Outcome outcome_;
};
