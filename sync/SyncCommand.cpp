/*
 * Registers the "sync" console command and runs one cycle without the window. It loads the
 * settings, checks that the database file exists, saves the installation identifier, starts a
 * SyncModule cycle and waits on a local event loop for it to finish. It then prints the counts and
 * saves the settings. Any step that fails writes to err and returns exit code 1.
 */
#include "sync/SyncCommand.h"

#include "shell/AppPaths.h"
#include "shell/Settings.h"
#include "store/db/FirebirdClient.h"
#include "sync/ClientIdentity.h"
#include "sync/SyncModule.h"

#include <QCommandLineParser>
#include <QEventLoop>
#include <QFileInfo>

ConsoleCommand SyncCommand::command()
{
    ConsoleCommand command;
    command.name = QStringLiteral("sync");
    command.synopsis = QStringLiteral("sync");
    command.summary = QStringLiteral("runs one mobile synchronization cycle with the stored sign-in");
    // parser.process ends the program itself on --help or an unknown option, so paths are set up
    // only for a real run.
    command.run = [summary = command.summary](const QStringList& arguments) {
        QCommandLineParser parser;
        parser.setApplicationDescription(summary);
        parser.addHelpOption();
        parser.process(arguments);
        const AppPaths& paths = AppPaths::initialize();
        FirebirdClient::prepareEnvironment(paths.programFolder);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return runCycle(paths.settingsFile, paths.databaseFile, out, err);
    };
    return command;
}

int SyncCommand::runCycle(const QString& settingsFile, const QString& databaseFile, QTextStream& out, QTextStream& err,
                          const QString& keyFolder)
{
    Settings& settings = Settings::instance();
    QString error;
    if (!settings.load(settingsFile, false, AppPaths::instance(), &error)) {
        err << "The settings file " << settingsFile << " cannot be read: " << error << Qt::endl;
        return 1;
    }
    if (!QFileInfo::exists(databaseFile)) {
        err << "Database file not found: " << databaseFile << Qt::endl;
        return 1;
    }
    if (!ClientIdentity::persist(settingsFile, settings.applicationGuid, &error)) {
        err << "The installation identifier could not be saved: " << error << Qt::endl;
        return 1;
    }
    SyncModule::Options options;
    options.databasePath = databaseFile;
    options.keyFolder = keyFolder;
    SyncModule module(options);
    if (!module.signedIn()) {
        err << "Not signed in: sign in through File, Mobile Client Sync first." << Qt::endl;
        return 1;
    }
    // startCycle only starts the work. loop.exec blocks until cycleFinished quits the loop, and
    // only then does lastOutcome hold this cycle's counts.
    QEventLoop loop;
    QObject::connect(&module, &SyncModule::cycleFinished, &loop, &QEventLoop::quit);
    if (!module.startCycle()) {
        err << "No synchronization can run now." << Qt::endl;
        return 1;
    }
    loop.exec();
    const SyncEngine::Outcome& outcome = module.lastOutcome();
    out << "Status: " << module.status() << Qt::endl;
    out << "Names sent: " << outcome.namesUploaded << ", names received: " << outcome.namesReceived
        << ", transactions received: " << outcome.transactionsReceived << Qt::endl;
    if (!module.lastProblem().isEmpty())
        err << module.lastProblem() << Qt::endl;
    // Settings are saved even after a failed cycle, and a failed save returns 1 whatever the
    // cycle's result.
    if (!settings.save(settingsFile, &error)) {
        err << "The settings file " << settingsFile << " cannot be written: " << error << Qt::endl;
        return 1;
    }
    return outcome.succeeded ? 0 : 1;
}
