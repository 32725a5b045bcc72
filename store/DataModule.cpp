/*
 * Holds the single database connection of the program together with a read-only and a read-write
 * transaction, the named datasets built on both, and the components that work on those datasets.
 * open() clears the parameter list, closes any earlier file, attaches, creates transactions,
 * datasets and components, stamps the current user, reloads parameters and runs two procedures.
 * close() undoes this in reverse: it commits both transactions, drops the components, deletes the
 * datasets and transactions and detaches. executeProcedure, executeWrite and selectOne run ad hoc
 * statements, and every write commits or rolls back at once. Database errors reach
 * DatabaseErrorHandler before being rethrown, and accessors throw DbError while no file is open.
 */
#include "store/DataModule.h"

#include "shell/AppPaths.h"
#include "shell/ParamList.h"
#include "store/DatabaseErrorPolicy.h"
#include "store/SharedQueries.h"
#include "store/dataset/Dataset.h"
#include "store/db/Database.h"
#include "store/db/DbError.h"
#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"
#include "reference/AccountGroups.h"
#include "reference/AccountRecords.h"
#include "reference/AccountStatements.h"
#include "reference/Currencies.h"
#include "store/dataset/MemTable.h"
#include "transactions/DatasetTags.h"
#include "transactions/PostingRules.h"
#include "transactions/TransactionStatements.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace {

// The most recently constructed module, returned by instance(). The destructor clears it only if
// it still points at that module, so destroying an older module leaves a newer one registered.
Tdm* currentModule = nullptr;

// Procedure names come from program code; refuse anything that is not a plain identifier.
QString checkedIdentifier(const QString& name)
{
    // A letter followed by letters, digits, '_' or '$': "SET_PARAM" passes, while "1X" or "A;
    // DROP" throws before any SQL is built. The result is upper-cased, so "set_param" becomes
    // "SET_PARAM", the form the system-table lookup compares against.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    if (!identifier.match(name).hasMatch())
        throw DbError(QStringLiteral("\"%1\" is not a procedure name.").arg(name));
    return name.toUpper();
}

// Every database error passes the central handler before it reaches the caller.
template <typename Fn>
auto guarded(Fn&& fn) -> decltype(fn())
{
    // The return type follows fn, so this also wraps void lambdas. The bare throw rethrows the
    // original exception object after the handler has seen it.
    try {
        return fn();
    } catch (const DbError& e) {
        DatabaseErrorHandler::handle(e);
        throw;
    }
}

} // namespace

Tdm::Tdm(QObject* parent) : QObject(parent)
{
    currentModule = this;
    // Every dataset's database errors pass the central handler first.
    Dataset::setErrorRoute([](const DbError& e) { DatabaseErrorHandler::handle(e); });
}

Tdm::~Tdm()
{
    // close() can throw from its commits. The destructor swallows any std::exception so that none
    // escapes teardown.
    try {
        close();
    } catch (const std::exception&) {
        // Closing at teardown: nothing left to save.
    }
    if (currentModule == this)
        currentModule = nullptr;
}

Tdm* Tdm::instance()
{
    return currentModule;
}

bool Tdm::isOpen() const
{
    // Having a Database object is not enough: it must also still report itself attached.
    return database_ && database_->isAttached();
}

Database& Tdm::database() const
{
    // Throws instead of dereferencing null before open() or after close(). trRead() and trWrite()
    // follow the same rule.
    if (!database_)
        throw DbError(QStringLiteral("The database is not open."));
    return *database_;
}

DbTransaction& Tdm::trRead() const
{
    if (!trRead_)
        throw DbError(QStringLiteral("The database is not open."));
    return *trRead_;
}

DbTransaction& Tdm::trWrite() const
{
    if (!trWrite_)
        throw DbError(QStringLiteral("The database is not open."));
    return *trWrite_;
}

void Tdm::open(const QString& databaseFile)
{
    // Cleared first, so values from the previous file are gone even if the new attach fails.
    ParamList::instance().clear();
    close();
    // The optional hook runs after the old file is closed and before the new one is attached.
    if (beforeAttach_)
        beforeAttach_();
    // Set before attaching, so it names the new file even when attach throws. It also forms part
    // of the procedure-parameter cache key.
    databaseFile_ = databaseFile;
    try {
        database_ = Database::attach(databaseFile);
    } catch (const DbError& e) {
        // Without its file the program cannot do anything: an unreadable or foreign file is a
        // database problem, whatever the engine's exact complaint.
        if (e.gdsCode() == DbError::BadDbFormat || e.gdsCode() == DbError::IoError || e.hasCode(DbError::IoError)) {
            DatabaseErrorHandler::handle(DbError(DbError::IoError, e.sqlCode(), {DbError::IoError}, e.text()));
        }
        DatabaseErrorHandler::handle(e);
        // database_ stays empty after a failed attach, so isOpen() is false and the accessors
        // throw.
        throw;
    }
    // Both transactions must exist before createDatasets(), because every dataset keeps references
    // to them.
    trRead_ = std::make_unique<DbTransaction>(*database_, DbTransaction::Mode::ReadOnly);
    trWrite_ = std::make_unique<DbTransaction>(*database_, DbTransaction::Mode::ReadWrite);
    createDatasets();

    // executeWrite commits immediately, so the user stamp is durable before anything else runs.
    executeWrite(QStringLiteral("UPDATE PARAMS SET PADATA = :user WHERE PANAME = 'CurrentUser'"),
                 {{QStringLiteral("user"), QStringLiteral("anonymous")}});
    // Needs qParams_ and qIncExpLookup_, which createDatasets() has just made.
    readParams();
    // Left-overs of an earlier update download are not kept.
    if (AppPaths::instance().dataFolder.size()) {
        QFile::remove(AppPaths::instance().updateDescriptionFile);
        QFile::remove(AppPaths::instance().updateInstallerFile);
    }
    runCreationProcedures();
}

void Tdm::runCreationProcedures()
{
    // Each call commits on its own. With no inputs given, the parameter list is looked up from the
    // system tables.
    executeProcedure(QStringLiteral("RECALCULATERANSACTIONBALANCES"));
    executeProcedure(QStringLiteral("DEDUPCATEGORIES"));
}

void Tdm::close()
{
    // Does nothing when no file is attached, so calling close() twice or before open() is
    // harmless.
    if (!database_)
        return;
    // Pending work in both transactions is committed first. A failing commit throws out of close()
    // before anything is torn down.
    guarded([&] {
        if (trWrite_ && trWrite_->isActive())
            trWrite_->commit();
        if (trRead_ && trRead_->isActive())
            trRead_->commit();
    });
    // The components were handed dataset pointers, so they must go before the datasets are
    // deleted.
    dropComponents();
    // Every dataset was created with this module as parent, which is how they are found here. The
    // MemTable is deleted separately below.
    for (Dataset* d : findChildren<Dataset*>())
        delete d;
    delete mtTransactions_;
    mtTransactions_ = nullptr;
    // Transactions outlive the datasets that reference them, and the database outlives both.
    trWrite_.reset();
    trRead_.reset();
    database_->detach();
    database_.reset();
}

// Returns the procedure's output columns keyed by name. The input order comes from inputOrder or,
// when that is empty, from RDB$PROCEDURE_PARAMETERS (type 0 = input, ordered by position).
QVariantMap Tdm::executeProcedure(const QString& name, const QVariantMap& inputs, const QStringList& inputOrder)
{
    return guarded([&] {
        const QString procedure = checkedIdentifier(name);
        // Static, so lookups persist across open() and close() for the life of the process. An
        // empty result is cached too.
        static QHash<QString, QStringList> parameterCache;
        // The file path in the key keeps same-named procedures of different database files apart.
        const QString cacheKey = databaseFile_ + QLatin1Char('|') + procedure;
        QStringList parameters = inputOrder;
        if (parameters.isEmpty()) {
            if (!parameterCache.contains(cacheKey)) {
                // Uses the read transaction. TRIM strips the padding of the fixed-width system
                // column so the names bind cleanly.
                DbStatement lookup(trRead(), QStringLiteral(
                    "SELECT TRIM(RDB$PARAMETER_NAME) FROM RDB$PROCEDURE_PARAMETERS "
                    "WHERE RDB$PROCEDURE_NAME = :name AND RDB$PARAMETER_TYPE = 0 ORDER BY RDB$PARAMETER_NUMBER"));
                lookup.bind(QStringLiteral("name"), procedure);
                QStringList found;
                auto cursor = lookup.open();
                while (cursor->fetch())
                    found << cursor->value(0).toString();
                parameterCache.insert(cacheKey, found);
            }
            parameters = parameterCache.value(cacheKey);
        }
        QStringList markers;
        for (const QString& p : parameters)
            markers << QLatin1Char(':') + checkedIdentifier(p);
        // For inputs A and B the text becomes "EXECUTE PROCEDURE NAME(:A, :B)". With no inputs
        // there are no parentheses at all.
        const QString sql = QStringLiteral("EXECUTE PROCEDURE %1%2")
                                .arg(procedure, markers.isEmpty() ? QString()
                                                                  : QLatin1Char('(') + markers.join(QStringLiteral(", ")) + QLatin1Char(')'));
        QVariantMap outputs;
        try {
            DbStatement statement(trWrite(), sql);
            for (const QString& p : parameters) {
                QVariant v;
                // Keys match case-insensitively, and the last match in map order wins. A parameter
                // with no matching key is bound to a null QVariant.
                for (auto it = inputs.begin(); it != inputs.end(); ++it) {
                    if (it.key().compare(p, Qt::CaseInsensitive) == 0)
                        v = it.value();
                }
                statement.bind(p, v);
            }
            const QVariantList row = statement.execute();
            // Pairs output column names with row values up to whichever list is shorter.
            for (size_t i = 0; i < statement.columns().size() && i < static_cast<size_t>(row.size()); ++i)
                outputs.insert(statement.columns()[i].name, row[static_cast<int>(i)]);
            trWrite().commit();
        } catch (const DbError&) {
            trWrite().rollback();
            throw;
        }
        return outputs;
    });
}

void Tdm::executeWrite(const QString& sql, const QVariantMap& values)
{
    // Each map key is bound as a named parameter. The write commits at once, or rolls back and
    // rethrows.
    guarded([&] {
        try {
            DbStatement statement(trWrite(), sql);
            for (auto it = values.begin(); it != values.end(); ++it)
                statement.bind(it.key(), it.value());
            statement.execute();
            trWrite().commit();
        } catch (const DbError&) {
            trWrite().rollback();
            throw;
        }
    });
}

// Reads only the first row, keyed by column name. A query that returns no rows yields an empty
// map.
QVariantMap Tdm::selectOne(const QString& sql, const QVariantMap& values)
{
    return guarded([&] {
        DbStatement statement(trRead(), sql);
        for (auto it = values.begin(); it != values.end(); ++it)
            statement.bind(it.key(), it.value());
        QVariantMap row;
        auto cursor = statement.open();
        if (cursor->fetch()) {
            for (size_t i = 0; i < statement.columns().size(); ++i)
                row.insert(statement.columns()[i].name, cursor->value(static_cast<int>(i)));
        }
        return row;
    });
}

void Tdm::readParams()
{
    ParamList& list = ParamList::instance();
    list.clear();
    guarded([&] {
        // Closed and reopened so the rows are read afresh, then closed again once they are copied.
        qParams_->close();
        qParams_->open();
        for (qParams_->first(); !qParams_->eof(); qParams_->next())
            list.addRow(qParams_->value(QStringLiteral("PNAME")).toString(),
                        qParams_->value(QStringLiteral("PVALUE")).toString());
        qParams_->close();
    });
    // The type list offers the optional classes the parameters switch on.
    qIncExpLookup_->setParam(QStringLiteral("reimbursements"), list.value(QLatin1String(ParamList::EnableReimbursements)));
    qIncExpLookup_->setParam(QStringLiteral("special"), list.value(QLatin1String(ParamList::EnableSpecialProjects)));
    qIncExpLookup_->setParam(QStringLiteral("future"), list.value(QLatin1String(ParamList::EnableFutureIncome)));
}

void Tdm::writeParam(const QString& name, const QString& value)
{
    // Parameters are matched by name, so the order of these entries does not matter.
    executeProcedure(QStringLiteral("SET_PARAM"),
                     {{QStringLiteral("PNAME"), name}, {QStringLiteral("PDATA"), value}, {QStringLiteral("PFLAG"), 0}});
}

int Tdm::getCatID(const QString& titleType)
{
    const QVariantMap row = selectOne(SharedQueries::nextCatId(), {{QStringLiteral("titype"), titleType}});
    // If no row comes back, the empty map yields an invalid value and toInt() returns 0.
    return row.value(QStringLiteral("NEXTID")).toInt();
}

void Tdm::createDatasets()
{
    // Every dataset shares both transactions and has this module as parent, so close() finds and
    // deletes it. The tag defaults to 0.
    auto make = [this](const QString& name, const QString& select, int tag = 0) {
        auto* d = new Dataset(*trRead_, *trWrite_, this);
        d->setObjectName(name);
        d->setSelectSql(select);
        d->setTag(tag);
        return d;
    };
    qParams_ = make(QStringLiteral("qParams"), SharedQueries::params());
    qParamsDefCurr_ = make(QStringLiteral("qParamsDefCurr"), SharedQueries::paramRow(QStringLiteral("DefaultCurrency")));
    qParamsMultCurr_ = make(QStringLiteral("qParamsMultCurr"), SharedQueries::paramRow(QStringLiteral("MultiCurrency")));
    // The two single-row parameter datasets are editable. Updates go through paramUpdate, a
    // refresh reruns their own select, and PANAME identifies the row.
    for (Dataset* p : {qParamsDefCurr_, qParamsMultCurr_}) {
        p->setUpdateSql(SharedQueries::paramUpdate());
        p->setRefreshSql(p->originalSelectSql());
        p->setKeyFields({QStringLiteral("PANAME")});
    }
    qCurrencyLookup_ = make(QStringLiteral("qCurrencyLookup"), SharedQueries::currencies());
    qIncExp_ = make(QStringLiteral("qIncExp"), SharedQueries::transactionTypes());
    qIncExpLookup_ = make(QStringLiteral("qIncExpLookup"), SharedQueries::transactionTypesOffered());
    qCat1Lookup_ = make(QStringLiteral("qCat1Lookup"), SharedQueries::categoryLookup(QStringLiteral("C1")));
    qCat2Lookup_ = make(QStringLiteral("qCat2Lookup"), SharedQueries::categoryLookup(QStringLiteral("C2")));
    qCat3Lookup_ = make(QStringLiteral("qCat3Lookup"), SharedQueries::categoryLookup(QStringLiteral("C3")));
    qDebitCredit_ = make(QStringLiteral("qDebitCredit"), SharedQueries::accountKinds());
    qAccountGroups_ = make(QStringLiteral("qAccountGroups"), SharedQueries::accountGroups(), 110);
    qAccountGroups_->setUpdateSql(SharedQueries::accountGroupUpdate());
    qAccountGroups_->setRefreshSql(SharedQueries::accountGroupRefresh());
    qAccountGroups_->setKeyFields({QStringLiteral("TIID")});
    qRecurTypes_ = make(QStringLiteral("qRecurTypes"), SharedQueries::recurrenceTypes());
    qDateFormat_ = make(QStringLiteral("qDateFormat"), SharedQueries::dateFormats());
    qFY_ = make(QStringLiteral("qFY"), SharedQueries::years());

    // All three account datasets share the update and delete statements, insert by kind, draw new
    // ACID values from GEN_ACID and are keyed on ACID. The investment set carries the
    // DebitAccounts tag.
    auto makeAccounts = [&](const QString& name, AccountKind kind, int tag) {
        Dataset* d = make(name, AccountStatements::select(kind), tag);
        d->setInsertSql(AccountStatements::insert(kind));
        d->setUpdateSql(AccountStatements::update());
        d->setDeleteSql(AccountStatements::remove());
        d->setGenerator(QStringLiteral("GEN_ACID"), QStringLiteral("ACID"));
        d->setKeyFields({QStringLiteral("ACID")});
        return d;
    };
    qAccountsDebit_ = makeAccounts(QStringLiteral("qAccountsDebit"), AccountKind::Debit, DatasetTags::DebitAccounts);
    qAccountsCredit_ = makeAccounts(QStringLiteral("qAccountsCredit"), AccountKind::Credit, DatasetTags::CreditAccounts);
    qAccountsInvestment_ =
        makeAccounts(QStringLiteral("qAccountsInvestment"), AccountKind::Investment, DatasetTags::DebitAccounts);

    qCurrencyTitle_ = make(QStringLiteral("qCurrencyTitle"), SharedQueries::currencies());
    qCurrencyTitle_->setInsertSql(SharedQueries::currencyInsert());
    qCurrencyTitle_->setUpdateSql(SharedQueries::currencyUpdate());
    qCurrencyTitle_->setDeleteSql(SharedQueries::currencyDelete());
    qCurrencyTitle_->setRefreshSql(SharedQueries::currencyRefresh());
    qCurrencyTitle_->setKeyFields({QStringLiteral("CUCODE")});
    qRates_ = make(QStringLiteral("qRates"), SharedQueries::rates());
    qRates_->setInsertSql(SharedQueries::rateInsert());
    qRates_->setUpdateSql(SharedQueries::rateUpdate());
    qRates_->setDeleteSql(SharedQueries::rateDelete());
    qRates_->setRefreshSql(SharedQueries::rateRefresh());
    // A rate row is identified by the pair of its from and to currencies.
    qRates_->setKeyFields({QStringLiteral("RDFROM"), QStringLiteral("RDTO")});

    createTransactionDatasets();
    // Components come last, since they receive pointers to the datasets made above.
    createComponents();
}

void Tdm::createTransactionDatasets()
{
    auto make = [this](const QString& name, const QString& select, int tag) {
        auto* d = new Dataset(*trRead_, *trWrite_, this);
        d->setObjectName(name);
        d->setSelectSql(select);
        d->setTag(tag);
        return d;
    };
    // All three editable transaction datasets take new TRID values from GEN_TRID and are keyed on
    // TRID.
    auto editable = [](Dataset* d, const QString& insert, const QString& update, const QString& remove,
                       const QString& refresh) {
        d->setInsertSql(insert);
        d->setUpdateSql(update);
        d->setDeleteSql(remove);
        d->setRefreshSql(refresh);
        d->setGenerator(QStringLiteral("GEN_TRID"), QStringLiteral("TRID"));
        d->setKeyFields({QStringLiteral("TRID")});
    };
    namespace TS = TransactionStatements;
    qTransactions_ = make(QStringLiteral("qTransactions"), TS::registerSelect(), DatasetTags::Register);
    editable(qTransactions_, TS::registerInsert(), TS::registerUpdate(), TS::registerDelete(), TS::registerRefresh());
    qFutureTransactions_ = make(QStringLiteral("qFutureTransactions"), TS::forecastSelect(), DatasetTags::Forecast);
    editable(qFutureTransactions_, TS::forecastInsert(), TS::forecastUpdate(), TS::forecastDelete(),
             TS::forecastRefresh());
    qRecurTransactions_ = make(QStringLiteral("qRecurTransactions"), TS::scheduledSelect(), DatasetTags::Scheduled);
    editable(qRecurTransactions_, TS::scheduledInsert(), TS::scheduledUpdate(), TS::scheduledDelete(),
             TS::scheduledRefresh());
    // The statement import writes its own statements for the account it prepares.
    qImportTransactions_ = make(QStringLiteral("qImportTransactions"), QString(), DatasetTags::ImportTarget);

    // The register's in-memory copy has the register's columns.
    mtTransactions_ = new MemTable(this);
    mtTransactions_->setObjectName(QStringLiteral("mtTransactions"));
    std::vector<FieldDef> fields;
    // Maps SQL types to field types: "DOUBLE PRECISION" becomes Double, "DATE" becomes QDate,
    // anything containing "CHAR" (CHAR, VARCHAR) becomes QString, and everything else, such as
    // "TIMESTAMP", falls back to Int. Computed columns are read-only.
    for (const TS::Column& column : TS::registerColumns()) {
        QMetaType::Type type = QMetaType::Int;
        if (column.sqlType.startsWith(QLatin1String("DOUBLE")))
            type = QMetaType::Double;
        else if (column.sqlType == QLatin1String("DATE"))
            type = QMetaType::QDate;
        else if (column.sqlType.contains(QLatin1String("CHAR")))
            type = QMetaType::QString;
        FieldDef def = FieldDef::of(column.name, type);
        def.readOnly = column.computed;
        fields.push_back(def);
    }
    mtTransactions_->setFields(std::move(fields));

    qCat1Dropdown_ = make(QStringLiteral("qCat1Dropdown"), SharedQueries::category1Dropdown(), DatasetTags::Lists);
    qCat1Dropdown_->setParam(QStringLiteral("TYPEID"), 2);
    qCatFilter1_ = make(QStringLiteral("qCatFilter1"), SharedQueries::categoryFilter(1), 0);
    qCatFilter2_ = make(QStringLiteral("qCatFilter2"), SharedQueries::categoryFilter(2), 0);
    qCatFilter3_ = make(QStringLiteral("qCatFilter3"), SharedQueries::categoryFilter(3), 0);
    qRMKFilter_ = make(QStringLiteral("qRMKFilter"), SharedQueries::remarkFilter(), 0);
    qIncExpFilter_ = make(QStringLiteral("qIncExpFilter"), SharedQueries::typeFilter(), 0);
}

void Tdm::createComponents()
{
    // Each component is built on this module or on its datasets, so all must exist first.
    postingRules_ = std::make_unique<PostingRules>(*this);
    accounts_ = std::make_unique<AccountRecords>(*this, qAccountsDebit_, qAccountsCredit_, qAccountsInvestment_);
    accountGroups_ = std::make_unique<AccountGroups>(qAccountGroups_, hooks_);
    currencies_ = std::make_unique<Currencies>(*this);
}

void Tdm::dropComponents()
{
    // Released in the reverse order of createComponents().
    currencies_.reset();
    accountGroups_.reset();
    accounts_.reset();
    postingRules_.reset();
}

namespace {

// A null component means no file is open, and callers get the same DbError as the other accessors.
template <typename T>
T& requireComponent(const std::unique_ptr<T>& component)
{
    if (!component)
        throw DbError(QStringLiteral("The database is not open."));
    return *component;
}

} // namespace

AccountRecords& Tdm::accounts() const
{
    return requireComponent(accounts_);
}

AccountGroups& Tdm::accountGroups() const
{
    return requireComponent(accountGroups_);
}

Currencies& Tdm::currencies() const
{
    return requireComponent(currencies_);
}

PostingRules& Tdm::postingRules() const
{
    return requireComponent(postingRules_);
}

void Tdm::post(RecordSet& records)
{
    // Not wrapped in guarded, so any error raised here reaches the caller without passing this
    // module's handler.
    records.post();
}

void Tdm::remove(RecordSet& records)
{
    records.remove();
}
