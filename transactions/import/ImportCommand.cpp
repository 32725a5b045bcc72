/*
 * Implements the console "import" command. It parses arguments, checks the statement and database
 * files, attaches to the database, finds the account, loads its import settings and builds the
 * proposals. Then it prints them as CSV and, unless --dry-run is given, imports them and
 * recalculates balances. The exit codes are 0 for success, 1 for a failure and 2 for a usage
 * error. command() wraps run() with a data-folder lock, the settings load and the Firebird client
 * environment, so run() can rely on Settings::instance() already being loaded.
 */
#include "ImportCommand.h"

#include "StatementImport.h"
#include "StatementImportStore.h"
#include "shell/AppPaths.h"
#include "shell/Settings.h"
#include "store/db/Database.h"
#include "store/db/DbError.h"
#include "store/db/FirebirdClient.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <cmath>

namespace {

QString csvField(const QString& text)
{
    // Text without a comma, quote or line break passes unchanged. Otherwise inner quotes are
    // doubled and the whole field is quoted.
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString amountText(qint64 cents)
{
    // The sign is dropped because the CSV carries it in its own side column: -1234 gives "12.34"
    // and 5 gives "0.05".
    const qint64 a = cents < 0 ? -cents : cents;
    return QStringLiteral("%1.%2").arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString nameOf(const QHash<int, QString>& names, int id, const QString& newName)
{
    // A category to be created wins over the id. Id 0 means none and gives an empty field, and an
    // id missing from the lookup prints as its number.
    if (!newName.isEmpty())
        return newName;
    return id == 0 ? QString() : names.value(id, QString::number(id));
}

} // namespace

namespace ImportCommand {

void writeProposals(QTextStream& out, const StatementImport& run, StatementImportStore& store)
{
    const QHash<int, QString> types = store.names(QStringLiteral("TR"));
    const QHash<int, QString> budget = store.names(QStringLiteral("C1"));
    const QHash<int, QString> places = store.names(QStringLiteral("C2"));
    const QHash<int, QString> purposes = store.names(QStringLiteral("C3"));
    out << "line,date,side,amount,type,budget,place,purpose,comment,ticked,reason\n";
    for (const ImportProposal& p : run.proposals()) {
        // Only a flagged proposal with zero cents gets blank side and amount fields. A zero-cent
        // proposal that is not flagged prints "-" and "0.00".
        const bool hasAmount = p.reason != ImportProposal::Reason::Flagged || p.cents != 0;
        QStringList fields{
            QString::number(p.fileLine),
            p.date.isValid() ? p.date.toString(Qt::ISODate) : QString(),
            hasAmount ? (p.cents > 0 ? QStringLiteral("+") : QStringLiteral("-")) : QString(),
            hasAmount ? amountText(p.cents) : QString(),
            types.value(p.type, QString::number(p.type)),
            nameOf(budget, p.category1, p.newCategory1),
            nameOf(places, p.category2, p.newCategory2),
            nameOf(purposes, p.category3, p.newCategory3),
            p.comment,
            p.importable() ? QStringLiteral("1") : QStringLiteral("0"),
            p.reasonText(),
        };
        // Every field is quoted after it is composed, including the reason and comment texts.
        for (QString& field : fields)
            field = csvField(field);
        out << fields.join(QLatin1Char(',')) << '\n';
    }
    // Flushing hands the proposals to the device before any import work or later error output
    // happens.
    out.flush();
}

int run(const QStringList& arguments, const QString& databaseFile, QTextStream& out, QTextStream& err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Imports a bank statement into an account."));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("the statement file (comma or tab delimited)"));
    const QCommandLineOption account(QStringLiteral("account"), QStringLiteral("the account's name"), QStringLiteral("NAME"));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"), QStringLiteral("print the proposals, import nothing"));
    parser.addOption(account);
    parser.addOption(dryRun);
    parser.addHelpOption();
    if (!parser.parse(arguments)) {
        err << parser.errorText() << '\n';
        return 2;
    }
    // parse() does not act on --help itself, so the help text is printed here and returns 0.
    if (parser.isSet(QStringLiteral("help"))) {
        out << parser.helpText();
        return 0;
    }
    if (parser.positionalArguments().size() != 1 || !parser.isSet(account)) {
        err << "Usage: tallicor import FILE --account NAME [--dry-run]\n";
        return 2;
    }
    const QString file = parser.positionalArguments().first();
    const QFileInfo info(file);
    if (!info.isFile() || !info.isReadable()) {
        err << "Cannot read the statement file \"" << file << "\".\n";
        return 1;
    }
    // A missing database file gets its own message before any attach is tried.
    if (!QFileInfo::exists(databaseFile)) {
        err << "Database problem! There is no database file at \"" << databaseFile << "\".\n";
        return 1;
    }
    try {
        auto database = Database::attach(databaseFile);
        StatementImportStore store(*database);
        const auto target = store.accountByName(parser.value(account));
        if (!target) {
            err << "Unknown account \"" << parser.value(account) << "\".\n";
            return 1;
        }
        ImportSettings settings = store.loadSettings(target->id);
        // Without stored settings for the account, columns come from header recognition.
        if (!settings.stored)
            settings.headers = true; // header recognition with the defaults
        StatementImport::Options options;
        const Settings& preferences = Settings::instance();
        // The preference is in currency units: 2.5 becomes 250 cents, rounded to the nearest cent.
        options.thresholdCents = std::llround(preferences.statementAmountThreshold * 100.0);
        options.allowNewCategories = preferences.allowNewBudgetCategories;
        StatementImport importRun(store, *target);
        if (!importRun.load(file, settings, options)) {
            // Error texts may contain "\n\r" pairs, which are turned into plain line breaks for
            // the console.
            err << importRun.error().replace(QLatin1String("\n\r"), QLatin1String("\n")) << '\n';
            return 1;
        }
        for (const QString& warning : importRun.statement().warnings)
            err << QString(warning).replace(QLatin1String("\n\r"), QLatin1String("\n")) << '\n';
        writeProposals(out, importRun, store);
        if (parser.isSet(dryRun))
            return 0;
        const ImportOutcome outcome = importRun.import(options.allowNewCategories, false);
        // Balances are recalculated only when at least one transaction went in.
        if (outcome.imported > 0)
            store.recalculateBalances();
        for (const QString& note : outcome.notes)
            err << note << '\n';
        err << "Imported " << outcome.imported << " transactions into \"" << target->name << "\".\n";
        return 0;
    } catch (const DbError& e) {
        err << "Database problem! " << e.text() << '\n';
        return 1;
    }
}

ConsoleCommand command()
{
    ConsoleCommand c;
    c.name = QStringLiteral("import");
    c.synopsis = QStringLiteral("import FILE --account NAME [--dry-run]");
    c.summary = QStringLiteral("import a bank statement into an account (prints the proposals as CSV)");
    c.run = [](const QStringList& arguments) {
        QTextStream out(stdout);
        QTextStream err(stderr);
        const AppPaths& paths = AppPaths::initialize(QCoreApplication::applicationDirPath());
        // The window and a command never open the database at the same time.
        QLockFile lock(QDir(paths.dataFolder).filePath(QStringLiteral("Tallicor.lock")));
        // tryLock(0) does not wait. When the data folder does not exist yet, no lock is taken. The
        // lock is released when the lambda returns and the QLockFile is destroyed.
        if (QDir(paths.dataFolder).exists() && !lock.tryLock(0)) {
            err << "The program is running on this data folder; close it and try again.\n";
            return 1;
        }
        // This must happen before run(), which reads the threshold and new-category preferences
        // from Settings::instance().
        Settings::instance().load(paths.settingsFile, false, paths);
        FirebirdClient::prepareEnvironment(paths.programFolder);
        return ImportCommand::run(arguments, paths.databaseFile, out, err);
    };
    return c;
}

} // namespace ImportCommand
