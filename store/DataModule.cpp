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

#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace {

Tdm* currentModule = nullptr;

// Procedure names come from program code; refuse anything that is not a plain identifier.
QString checkedIdentifier(const QString& name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    if (!identifier.match(name).hasMatch())
        throw DbError(QStringLiteral("\"%1\" is not a procedure name.").arg(name));
    return name.toUpper();
}

// Every database error passes the central handler before it reaches the caller.
template <typename Fn>
auto guarded(Fn&& fn) -> decltype(fn())
{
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
}

Tdm::~Tdm()
{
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
    return database_ && database_->isAttached();
}

Database& Tdm::database() const
{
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
    ParamList::instance().clear();
    close();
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
        throw;
    }
    trRead_ = std::make_unique<DbTransaction>(*database_, DbTransaction::Mode::ReadOnly);
    trWrite_ = std::make_unique<DbTransaction>(*database_, DbTransaction::Mode::ReadWrite);
    createDatasets();

    executeWrite(QStringLiteral("UPDATE PARAMS SET PADATA = :user WHERE PANAME = 'CurrentUser'"),
                 {{QStringLiteral("user"), QStringLiteral("anonymous")}});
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
    executeProcedure(QStringLiteral("RECALCULATERANSACTIONBALANCES"));
    executeProcedure(QStringLiteral("DEDUPCATEGORIES"));
}

void Tdm::close()
{
    if (!database_)
        return;
    guarded([&] {
        if (trWrite_ && trWrite_->isActive())
            trWrite_->commit();
        if (trRead_ && trRead_->isActive())
            trRead_->commit();
    });
    for (Dataset* d : findChildren<Dataset*>())
        delete d;
    trWrite_.reset();
    trRead_.reset();
    database_->detach();
    database_.reset();
}

QVariantMap Tdm::executeProcedure(const QString& name, const QVariantMap& inputs, const QStringList& inputOrder)
{
    return guarded([&] {
        const QString procedure = checkedIdentifier(name);
        static QHash<QString, QStringList> parameterCache;
        const QString cacheKey = databaseFile_ + QLatin1Char('|') + procedure;
        QStringList parameters = inputOrder;
        if (parameters.isEmpty()) {
            if (!parameterCache.contains(cacheKey)) {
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
        const QString sql = QStringLiteral("EXECUTE PROCEDURE %1%2")
                                .arg(procedure, markers.isEmpty() ? QString()
                                                                  : QLatin1Char('(') + markers.join(QStringLiteral(", ")) + QLatin1Char(')'));
        QVariantMap outputs;
        try {
            DbStatement statement(trWrite(), sql);
            for (const QString& p : parameters) {
                QVariant v;
                for (auto it = inputs.begin(); it != inputs.end(); ++it) {
                    if (it.key().compare(p, Qt::CaseInsensitive) == 0)
                        v = it.value();
                }
                statement.bind(p, v);
            }
            const QVariantList row = statement.execute();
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
    executeProcedure(QStringLiteral("SET_PARAM"),
                     {{QStringLiteral("PNAME"), name}, {QStringLiteral("PDATA"), value}, {QStringLiteral("PFLAG"), 0}});
}

int Tdm::getCatID(const QString& titleType)
{
    const QVariantMap row = selectOne(SharedQueries::nextCatId(), {{QStringLiteral("titype"), titleType}});
    return row.value(QStringLiteral("NEXTID")).toInt();
}

void Tdm::createDatasets()
{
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
}
