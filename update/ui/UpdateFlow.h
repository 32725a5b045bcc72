#pragma once
#include "update/UpdateCheck.h"
#include "update/UpdateConfig.h"

#include <QString>
#include <QStringList>
#include <functional>

// The update check and install as the user meets them: the manual check with its waiting window
// and answers, the automatic check watched by the main window's timer, and the install with its
// messages. The messages go through Prompts, which default to the program's message boxes.
class UpdateFlow
{
public:
    struct Prompts
    {
        std::function<void(const QString&)> information;
        std::function<void(const QString&)> warning;
        std::function<bool(const QString&)> ask;
        std::function<void(const QString&)> showWait;
        std::function<void()> closeWait;
        std::function<bool(const QString& file)> openPackage; // hands a package to the desktop
        std::function<void(const QString& url)> openPage;
        // Shows a section: 0 the empty page (the section shown stores its work first).
        std::function<void(int frameId)> showSection;
        std::function<int()> activeSection;
        std::function<void()> closeProgram; // the normal shutdown, without the exit question
        // Remembers what to start once this process has ended.
        std::function<void(const QString& program, const QStringList& arguments)> restartAfterExit;
        static Prompts programDefaults();
    };

    using ConfigSource = std::function<UpdateConfig()>;

    UpdateFlow(ConfigSource config, Prompts prompts);
    // The process-wide flow of the window program (settings, paths and message boxes).
    static UpdateFlow& instance();

    // "Check for Updates": waits for a check (keeping the window responsive) and answers.
    void manualCheck();
    // The automatic check at a section's activation; the timer watches it.
    void startAutomaticCheck();
    // One tick of the main window's update timer: asks about a newer version found by the
    // automatic check, once.
    void timerTick();

    // Installs the newest release and tells the user how it went. For a program run from its own
    // folder: download, verify, unpack, swap, then "Tallicor will be restarted..." and the program
    // closes to start the new one. For a system-installed program: the verified package goes to the
    // desktop's package installer. packageUrl may be empty (the version file is asked). True when
    // the new version is in place or handed over; false after a message saying why not.
    bool installNewerProgram(const QString& packageUrl = {});

private:
    // Runs work on a worker thread while window messages (but no user input) go on.
    static void runAside(const std::function<void()>& work);
    void downloadFailed(const QString& reason, bool noKey, const QString& page);

    ConfigSource config_;
    Prompts prompts_;
    bool watching_ = false;
    QString packageUrl_;
};
