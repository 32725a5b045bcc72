/*
 * Builds a private place to run the real program and runs it, one session per call, collecting
 * what it left behind. PlaceProgram and ProgramFolder make a program folder (the executable
 * hard-linked, the engine's folder copied), and TemplateDatabase makes, once per process, a
 * database with one added account. The constructor builds a folder tree inside its own temporary
 * root, copies that template database into the data folder and writes the settings file. Each run
 * then writes a statement file and a session file into work/, starts the executable with an
 * environment that points every user folder into the root, feeds it the password and waits. After
 * it ends, the crash-point log and the JSON-lines report are read back into a Run; files lists
 * what the data and shared folders hold.
 */
#include "ProgramPlace.h"

#include "store/db/Database.h"
#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const QString kPassword = QStringLiteral("secret");

// Any failure to open or a short write stops the whole test process through qFatal, so a settings,
// statement or session file is never silently left partial.
void writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A file that is missing or cannot be opened gives an empty array, so a run that never wrote its
// log or report ends with no points and no report lines rather than an error.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void PlaceProgram(const QString& folder)
{
    const QString bin = QStringLiteral(TALLICOR_BIN_DIR);
    const QString target = folder + QStringLiteral("/tallicor");
    QDir().mkpath(folder);
    // A hard link keeps /proc/self/exe inside this folder (a symbolic one would lead back).
    if (::link(QFile::encodeName(bin + QStringLiteral("/tallicor")).constData(), QFile::encodeName(target).constData()) != 0
        && !QFile::copy(bin + QStringLiteral("/tallicor"), target))
        qFatal("cannot place the program in %s", qPrintable(folder));
    // cp -a keeps the modes, links and times of the engine's folder; any nonzero result, including
    // the one QProcess::execute gives when cp cannot start, is fatal.
    if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), bin + QStringLiteral("/firebird"), folder}) != 0)
        qFatal("cannot copy the engine's folder");
}

QString ProgramFolder()
{
    // Both statics live until the process exits, when the temporary folder is removed; the lambda
    // runs only on the first call, so every place without ownProgramFolder shares this one program
    // folder.
    static QTemporaryDir folder;
    static const QString program = [] {
        PlaceProgram(folder.path());
        return folder.path();
    }();
    return program;
}

QString TemplateDatabase()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.filePath(QStringLiteral("Tallicor.mdb"));
        if (!QFile::copy(QStringLiteral(TALLICOR_BIN_DIR "/Tallicor.mdb"), file))
            qFatal("the shipped database is missing in %s", TALLICOR_BIN_DIR);
        // Owner read and write are set whatever mode the copy got, so the attach and insert below
        // can write to the file.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The row is inserted and committed once; each place later copies the finished file, so
        // all of them start with the same account.
        auto database = Database::attach(file);
        DbTransaction tr(*database, DbTransaction::Mode::ReadWrite);
        DbStatement insert(tr, QStringLiteral("INSERT INTO ACCOUNTS (ACTYPE, ACNAME, ACBALANCE, ACSTATEMENT) "
                                              "VALUES (1, 'Everyday', 100, 1)"));
        insert.execute();
        tr.commit();
        return file;
    }();
    return path;
}

// Returns the first line whose kind is "state"; with no such line, for example when the report is
// empty, it gives nullopt.
std::optional<QJsonObject> ProgramPlace::Run::state() const
{
    for (const QJsonObject& line : report)
        if (line.value("kind").toString() == QLatin1String("state"))
            return line;
    return std::nullopt;
}

QList<QJsonObject> ProgramPlace::Run::shown() const
{
    QList<QJsonObject> result;
    for (const QJsonObject& line : report) {
        const QString kind = line.value("kind").toString();
        if (kind == QLatin1String("box") || kind == QLatin1String("dialog"))
            result.append(line);
    }
    return result;
}

ProgramPlace::ProgramPlace(const Config& config)
    : config_(config)
{
    // root_ is built before this body runs, so these folders land inside the place's own temporary
    // root; shared/Tallicor is the default shared folder.
    for (const char* folder : {"appdata", "shared/Tallicor", "home", "lock", "work"})
        QDir().mkpath(root_.filePath(QString::fromLatin1(folder)));
    if (config.ownProgramFolder) {
        programFolder_ = root_.filePath(QStringLiteral("program"));
        PlaceProgram(programFolder_);
    } else {
        programFolder_ = ProgramFolder();
    }
    QDir().mkpath(dataFolder());
    const QString database = dataFolder() + QStringLiteral("Tallicor.mdb");
    // Each place gets its own copy of the template, so edits of one place never reach another's
    // database.
    if (!QFile::copy(TemplateDatabase(), database))
        qFatal("cannot copy the database");
    QFile::setPermissions(database, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    writeSettings();
}

QString ProgramPlace::dataFolder() const
{
    // Both paths end in a slash because callers append file names directly, as in the constructor
    // and writeSettings.
    return config_.ownProgramFolder ? root_.filePath(QStringLiteral("program/user/"))
                                    : root_.filePath(QStringLiteral("appdata/Tallicor/"));
}

QString ProgramPlace::sharedFolder() const
{
    // A non-empty sharedWith makes two places use one shared folder; the other place's
    // sharedFolder() already ends in a slash.
    return config_.sharedWith.isEmpty() ? root_.filePath(QStringLiteral("shared/Tallicor/")) : config_.sharedWith;
}

void ProgramPlace::writeSettings()
{
    // All four update entries below are built from this one local value.
    const QByteArray closed = QByteArrayLiteral("http://127.0.0.1:9");
    QByteArray ini;
    ini += "[Interface]\r\nShow Tip of the Day=0\r\n";
    ini += "[Confirmations]\r\nExit=0\r\n";
    ini += "[Security]\r\nUse Encryption=" + QByteArray(config_.protection ? "1" : "0") + "\r\n";
    ini += "[Synchronization]\r\nEnable Dropbox Sync=" + QByteArray(config_.sharedFolder ? "1" : "0") + "\r\n";
    // The folder is written even when sync is off, so turning sharedFolder on needs no other
    // change to the file.
    ini += "Dropbox Folder=" + QFile::encodeName(sharedFolder()) + "\r\n";
    ini += "[Update]\r\nUpdate Host=" + closed + "\r\nUpdate Ini Path=" + closed + "/update.ini\r\n";
    ini += "Update Installer Path=" + closed + "/setup\r\nUpdate Sql Path=" + closed + "/update.sql\r\n";
    writeText(dataFolder() + QStringLiteral("Tallicor.ini"), ini);
}

ProgramPlace::Run ProgramPlace::run(const QString& crashAt, const Limits& limits)
{
    Run run;
    // Numbers continue from firstRun per place: with firstRun 1000, the third run is 1002.
    run.number = config_.firstRun + runs_++;
    // Each run's statement is a day later than any before in this process: an import takes only
    // lines after the account's last statement, whichever place made it.
    static int days = 0;
    // days is shared by every place in the process, so the first run anywhere imports 2020-01-02,
    // the next 2020-01-03, and so on.
    const QDate day = QDate(2020, 1, 1).addDays(++days);
    run.importDate = day.toString(Qt::ISODate);
    run.note = QStringLiteral("crash-note-%1").arg(run.number);
    run.vaultTitle = QStringLiteral("crash-vault-%1").arg(run.number);
    const QString work = root_.filePath(QStringLiteral("work/"));
    const QString stem = work + QString::number(run.number);
    const QString statement = stem + QStringLiteral("-statement.csv");
    QByteArray rows = "Date,Amount\r\n";
    // Three rows on the run's day with amounts -(10+number) and cents 25, 50 and 75; run 1 gives
    // -11.25, -11.50 and -11.75, which keeps the rows of different runs apart.
    for (int j = 1; j <= 3; ++j)
        rows += day.toString(QStringLiteral("MM/dd/yyyy")).toLatin1() + ",-" + QByteArray::number(10 + run.number) + "."
              + QByteArray::number(j * 25) + "\r\n";
    writeText(statement, rows);
    // The session file names where the report goes, the account and statement to import, and the
    // note and vault title to save.
    QByteArray session = "report=" + QFile::encodeName(stem + QStringLiteral("-report.jsonl")) + "\n";
    session += "account=Everyday\nimport=" + QFile::encodeName(statement) + "\n";
    session += "note=" + run.note.toUtf8() + "\nvault=" + run.vaultTitle.toUtf8() + "\n";
    writeText(stem + QStringLiteral("-session.txt"), session);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // These are removed so nothing inherited reaches the program; a crash point is only set
    // further down, and only when asked for.
    for (const char* name : {"FIREBIRD", "TALLICOR_CRASH_AT", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"})
        env.remove(QString::fromLatin1(name));
    const auto set = [&env](const char* name, const QString& value) { env.insert(QString::fromLatin1(name), value); };
    set("QT_QPA_PLATFORM", QStringLiteral("offscreen"));
    set("HOME", root_.filePath(QStringLiteral("home")));
    set("XDG_CONFIG_HOME", root_.filePath(QStringLiteral("home/config")));
    set("XDG_CACHE_HOME", root_.filePath(QStringLiteral("home/cache")));
    set("XDG_DATA_HOME", root_.filePath(QStringLiteral("home/data")));
    // An installed program keeps its data in the application-data folder; one in a folder of its
    // own keeps it beside itself.
    set("PROGRAMFILES", config_.ownProgramFolder ? root_.filePath(QStringLiteral("elsewhere")) : programFolder_);
    set("APPDATA", root_.filePath(QStringLiteral("appdata")));
    set("FIREBIRD_LOCK", root_.filePath(QStringLiteral("lock")));
    set("TALLICOR_CRASH_LOG", stem + QStringLiteral("-points.log"));
    if (!crashAt.isEmpty())
        set("TALLICOR_CRASH_AT", crashAt);

    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(work);
    const qint64 fileLimit = limits.fileSizeBytes;
    // The modifier runs in the child before the program is executed; the soft and hard limits are
    // both set to the same size.
    program.setChildProcessModifier([fileLimit] {
        if (fileLimit > 0) {
            // A write past the limit fails with EFBIG instead of killing the program.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{rlim_t(fileLimit), rlim_t(fileLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
    });
    program.start(programFolder_ + QStringLiteral("/tallicor"),
                  {QStringLiteral("--unattended"), stem + QStringLiteral("-session.txt")});
    // When the start fails, the code below still reads the exit code, stderr, log and report,
    // which then hold nothing from this run.
    run.started = program.waitForStarted(30000);
    if (run.started) {
        // The password goes in on stdin, then the channel is closed so any further read of stdin
        // sees end of file.
        program.write(kPassword.toUtf8() + "\n");
        program.closeWriteChannel();
        // A run longer than two minutes is marked timedOut and killed, with ten more seconds
        // allowed for it to end.
        if (!program.waitForFinished(120000)) {
            run.timedOut = true;
            program.kill();
            program.waitForFinished(10000);
        }
    }
    run.exitCode = program.exitCode();
    run.errorOutput = QString::fromLocal8Bit(program.readAllStandardError());
    const QByteArray log = readAll(stem + QStringLiteral("-points.log"));
    for (const QByteArray& line : log.split('\n'))
        if (!line.isEmpty())
            run.points.append(QString::fromLatin1(line));
    // crashAt "notes.saved:2" gives the target "notes.saved"; killed needs a crash exit, no
    // timeout, and that point as the last one logged, so a crash anywhere else does not count.
    const QString target = crashAt.section(u':', 0, 0);
    run.killed = !run.timedOut && program.exitStatus() == QProcess::CrashExit && !run.points.isEmpty()
              && run.points.last() == target;
    // Each non-empty line becomes one object; a line that is not valid JSON becomes an empty
    // object.
    for (const QByteArray& line : readAll(stem + QStringLiteral("-report.jsonl")).split('\n'))
        if (!line.isEmpty())
            run.report.append(QJsonDocument::fromJson(line).object());
    return run;
}

QMap<QString, qint64> ProgramPlace::files() const
{
    QMap<QString, qint64> result;
    // The labels keep the two folders' names apart in one map, e.g. "data/Tallicor.mdb" and
    // "shared/Tallicor.mdb"; hidden and system files in all subfolders are listed too.
    const std::pair<const char*, QString> folders[] = {{"data/", dataFolder()}, {"shared/", sharedFolder()}};
    for (const auto& [label, folder] : folders) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            result.insert(QLatin1String(label) + QDir(folder).relativeFilePath(it.filePath()), it.fileInfo().size());
        }
    }
    return result;
}
