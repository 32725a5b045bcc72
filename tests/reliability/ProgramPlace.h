#pragma once
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

// The real program started as a user starts it, with a data folder (and a shared folder) of its
// own: the executable runs from a private copy of the program folder, and its data lives in the
// application-data folder the environment names. Each run makes a few edits through the program's
// unattended session (a statement import, a note, a vault record) and closes normally, unless a
// crash point named for the run kills it first.
class ProgramPlace
{
public:
    struct Config
    {
        bool protection = false;
        bool sharedFolder = false;
        // The program runs from a folder of this place's own, with its data in the "user" folder
        // beside it (as a program unpacked into a folder of its own runs), instead of the
        // application-data folder.
        bool ownProgramFolder = false;
        // Another place's shared folder, to stand for a second computer sharing it (empty: its own).
        QString sharedWith = {};
        // Runs of this place are numbered from here on, so that two places sharing data make
        // edits that can be told apart.
        int firstRun = 1;
    };
    struct Run
    {
        int number = 0;
        // This run's edits: three statement rows on one day (later than any run's before), a
        // note, a vault record.
        QString importDate;
        QString note;
        QString vaultTitle;
        bool started = false;
        bool killed = false;   // ended by SIGKILL (the crash point was reached)
        bool timedOut = false;
        int exitCode = -1;
        QStringList points;    // the crash points passed, in order
        QList<QJsonObject> report; // the session's lines: boxes and dialogs shown, the state found
        QString errorOutput;

        bool passed(const char* point) const { return points.contains(QString::fromLatin1(point)); }
        std::optional<QJsonObject> state() const;
        QList<QJsonObject> shown() const; // message boxes and dialogs
    };
    struct Limits
    {
        qint64 fileSizeBytes = 0; // RLIMIT_FSIZE of the program (0: none)
    };

    explicit ProgramPlace(const Config& config);
    const Config& config() const { return config_; }
    QString dataFolder() const;
    QString sharedFolder() const;
    QString root() const { return root_.path(); }
    QString programFolder() const { return programFolder_; }

    // Starts the program with the next session's edits; crashAt is "<point>[:<k>]" or empty.
    Run run(const QString& crashAt = QString()) { return run(crashAt, Limits()); }
    Run run(const QString& crashAt, const Limits& limits);

    // Every file of the data folder and the shared folder: "data/NAME" or "shared/NAME" with its size.
    QMap<QString, qint64> files() const;

private:
    void writeSettings();
    Config config_;
    QTemporaryDir root_;
    QString programFolder_;
    int runs_ = 0;
};

// The program folder copied once per test process (the executable linked, the engine's folder
// copied), so that the program's own folder is never the build's.
QString ProgramFolder();
// Makes a program folder at folder (created): the executable linked, the engine's folder copied.
void PlaceProgram(const QString& folder);
// The shipped database with one account, "Everyday", taking part in statement import.
QString TemplateDatabase();
