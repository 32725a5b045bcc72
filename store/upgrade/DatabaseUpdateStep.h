#pragma once
#include <QString>
#include <functional>

class ProcessState;

// One tick of the update timer while a database update is pending: the database was made by
// another program version. The first start with the mismatch fetches and applies the script
// (or hands over to the installer when the database is newer than the program); a later start
// with the mismatch still there sends the user to the download page once.
class DatabaseUpdateStep
{
public:
    struct Hooks
    {
        std::function<void(const QString& text)> information;
        std::function<void(const QString& text)> warning;
        // Negative when the first version is older than the second, 0 when equal, positive when newer.
        std::function<int(const QString& first, const QString& second)> compareVersions;
        // Fetches the update script for this version; true when a complete, verified script is in place.
        std::function<bool()> downloadScript;
        // Closes the connection, applies the script to both databases and opens the user's again.
        std::function<void()> applyUpdateScript;
        // Downloads the newer program and restarts into it.
        std::function<void()> install;
        std::function<void()> stopTimer;
        std::function<void()> openTransactions;
    };

    explicit DatabaseUpdateStep(Hooks hooks);

    // downloadPage: the product's download address. The count is "Mandatory Update Count".
    void tick(ProcessState& state, int& mandatoryUpdateCount, const QString& databaseVersion,
              const QString& programVersion, const QString& downloadPage);

    static QString mismatchText();
    static QString updateCompleteText();
    static QString notFinishedText(const QString& downloadPage);

private:
    Hooks hooks_;
};
