/*
 * Sets up and tears down the data module fixture and gives tests short ways to run SQL against it.
 * SetUp clears the process-wide marks, fixes the rounding settings, and routes the central error
 * handler's messages into handlerMessages. It then opens a Tdm on a fresh copy of the test
 * database and points the module's message, wait and status hooks at recorders. exec writes and
 * commits on the module's write transaction, rows and scalar read on its read transaction, and the
 * add helpers build on insert.
 */
#include "DataModuleFixture.h"

#include "TestDatabase.h"
#include "TestSql.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "store/db/DbTransaction.h"

void DataModuleFixture::SetUp()
{
    resetMarks();
    Settings& settings = Settings::instance();
    settings.roundAmounts = 0; // cents: amounts stay as typed unless a test says otherwise
    settings.firstRounding = false;
    // The sink is set before the module opens, so problems reported while opening are recorded
    // too.
    DatabaseErrorHandler::setMessageSink([this](const QString& text, bool) { handlerMessages << text; });
    path = TestDatabase::freshCopy(dir.path());
    module = std::make_unique<Tdm>();
    module->open(path);
    // The hooks are set only after open, so anything the module shows while opening does not reach
    // them.
    ModuleHooks& hooks = module->hooks();
    hooks.showInformation = [this](const QString& text) { informations << text; };
    hooks.showError = [this](const QString& text) { errors << text; };
    hooks.showWait = [this](const QString& text) { waitTexts << text; };
    hooks.closeWait = [this] { ++waitClosed; };
    hooks.setStatusText = [this](int panel, const QString& text) { statusTexts[panel] = text; };
    resetMarks(); // opening recalculated and may have touched them
}

void DataModuleFixture::TearDown()
{
    // The module is destroyed while the sink still records, and only then is the sink removed.
    module.reset();
    DatabaseErrorHandler::setMessageSink(nullptr);
    resetMarks();
}

void DataModuleFixture::resetMarks()
{
    ProcessState& p = ProcessState::instance();
    p.startingUp = false;
    p.categoriesChanged = false;
    p.BulkOperation = p.RecordDirty = p.EditInProgress = false;
    p.AutoRecalc = true;
    p.ActualRecalcPending = p.ForecastRecalcPending = p.FullRecalcRequested = p.RecalcCleanupRequested = false;
    p.ShiftSelectPending = false;
    p.BalanceSheetStale = p.NetWorthStale = p.DashByMonthStale = p.DashByYearStale = p.StatementStale = false;
}

QVariantList DataModuleFixture::exec(const QString& sql, const QVariantMap& values)
{
    const QVariantList row = TestSql::exec(module->trWrite(), sql, values);
    // Each statement is committed at once, so a test never leaves writes pending on the write
    // transaction.
    module->trWrite().commit();
    return row;
}

std::vector<QVariantList> DataModuleFixture::rows(const QString& sql, const QVariantMap& values)
{
    return TestSql::rows(module->trRead(), sql, values);
}

QVariant DataModuleFixture::scalar(const QString& sql, const QVariantMap& values)
{
    return TestSql::firstValue(rows(sql, values));
}

QVariant DataModuleFixture::insert(const QString& table, const QVariantMap& columns, const QString& returning)
{
    const TestSql::Insert statement = TestSql::insert(table, columns, returning);
    // The value of the returning column is the first element of the output row. An insert with no
    // output gives an invalid QVariant.
    return exec(statement.sql, statement.params).value(0);
}

int DataModuleFixture::addAccount(const QString& kindCode, const QString& name, double openingBalance)
{
    return insert(QStringLiteral("ACCOUNTS"),
                  {{QStringLiteral("ACTYPE"), kindCode},
                   {QStringLiteral("ACNAME"), name},
                   {QStringLiteral("ACBALANCE"), openingBalance}},
                  QStringLiteral("ACID"))
        .toInt();
}

int DataModuleFixture::addItem(const QString& type, const QString& name, const QString& classCode, int inSubtotals)
{
    return insert(QStringLiteral("TITLES"),
                  {{QStringLiteral("TITYPE"), type},
                   {QStringLiteral("TICID"), classCode},
                   {QStringLiteral("TIORDER"), 1},
                   {QStringLiteral("TIDSC30"), name},
                   {QStringLiteral("TIDEP"), inSubtotals}},
                  QStringLiteral("TIID"))
        .toInt();
}

int DataModuleFixture::addTransaction(const QString& st, const QDate& date, int type, const QVariantMap& amounts,
                                      const QVariant& category1)
{
    // The fixed columns are inserted after the amounts, so they replace any entry of the same name
    // in amounts.
    QVariantMap columns = amounts;
    columns.insert(QStringLiteral("TRST"), st);
    columns.insert(QStringLiteral("TRDATE"), date);
    columns.insert(QStringLiteral("TRTYPEID"), type);
    columns.insert(QStringLiteral("TRCAT1"), category1);
    return insert(QStringLiteral("TRANSACTIONS"), columns, QStringLiteral("TRID")).toInt();
}
