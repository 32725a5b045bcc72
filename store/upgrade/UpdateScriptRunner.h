#pragma once
#include <QString>
#include <QStringList>
#include <functional>

// Applies a shipped or downloaded update script to the demo database and the user's database.
//
// The application-data copy wins over the program copy. Each database is copied aside first and
// the whole script runs in one transaction: a script that fails, or that ends in the middle of a
// statement, leaves the database as it was (the copy is put back, since the engine cannot undo
// everything, generator moves for one). A database remembers the sha256 of the script applied to
// it, so a copy that cannot be deleted (a program folder the user cannot write) is never applied
// twice. Both script files are deleted whatever happens.
//
// The runner attaches to the files itself: nothing else may hold them open while it runs.
class UpdateScriptRunner
{
public:
    struct Places
    {
        QString appDataCopy;
        QString programCopy;
        QString demoDatabase;
        QString userDatabase;
    };
    struct Hooks
    {
        std::function<void(const QString& text)> status; // the splash window's status line
        std::function<void(const QString& text)> error;  // an error box
    };
    struct Outcome
    {
        QString script;          // the copy that was used; empty when there was none
        QStringList updated;     // databases the script was applied to
        QStringList alreadyDone; // databases that had this script already
        QStringList failed;      // databases left as they were after a failure
        QStringList kept;        // script files that could not be deleted
    };

    // The PARAMS row that holds the sha256 of the last script applied.
    static constexpr char AppliedParam[] = "UpdateScriptApplied";

    UpdateScriptRunner(Places places, Hooks hooks);
    Outcome run();

    // True when the text ends after a complete statement (a cut-off download does not).
    static bool endsComplete(const QString& script);

private:
    enum class Result { Updated, AlreadyDone, Failed, Missing };
    Result applyTo(const QString& databaseFile, const QString& script, const QString& sha256, QString* why);
    void status(const QString& text) const;

    Places places_;
    Hooks hooks_;
};
