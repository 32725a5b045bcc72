#pragma once
#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>

class Database;
class DbTransaction;
class Dataset;
class ParamList;

// The data module `dm`: the one connection to the database file, its read and write transactions,
// the parameter list and the datasets several sections share. Created once after the main window,
// it lives until the process ends.
class Tdm : public QObject
{
    Q_OBJECT
public:
    explicit Tdm(QObject* parent = nullptr);
    ~Tdm() override;

    // The process-wide data module (the last one created).
    static Tdm* instance();

    // The creation steps: connect to the file, mark the current user, read the parameters,
    // recalculate the balances and merge duplicate categories. A file that cannot be opened
    // goes through the central error handler ("Database problem!").
    void open(const QString& databaseFile);
    bool isOpen() const;
    QString databaseFile() const { return databaseFile_; }
    // Commits both transactions (each only if active) and closes the connection.
    void close();

    Database& database() const;
    DbTransaction& trRead() const;
    DbTransaction& trWrite() const;

    // Runs EXECUTE PROCEDURE name(:inputs...) on trWrite and commits at once; returns the outputs
    // by name. Input names are the procedure's parameter names, bound as values.
    QVariantMap executeProcedure(const QString& name, const QVariantMap& inputs = {},
                                 const QStringList& inputOrder = {});
    // Runs a statement with bound values on trWrite and commits.
    void executeWrite(const QString& sql, const QVariantMap& values = {});
    // The first row of a select on trRead.
    QVariantMap selectOne(const QString& sql, const QVariantMap& values = {});

    // Rebuilds the in-memory parameter list from PARAMS and the "GO" items.
    void readParams();
    // SET_PARAM(name, value, 0), committed.
    void writeParam(const QString& name, const QString& value);

    // Shared datasets (created with the module; opened by those who show them).
    Dataset* qParams() const { return qParams_; }
    Dataset* qParamsDefCurr() const { return qParamsDefCurr_; }
    Dataset* qParamsMultCurr() const { return qParamsMultCurr_; }
    Dataset* qCurrencyLookup() const { return qCurrencyLookup_; }
    Dataset* qIncExp() const { return qIncExp_; }
    Dataset* qIncExpLookup() const { return qIncExpLookup_; }
    Dataset* qCat1Lookup() const { return qCat1Lookup_; }
    Dataset* qCat2Lookup() const { return qCat2Lookup_; }
    Dataset* qCat3Lookup() const { return qCat3Lookup_; }
    Dataset* qDebitCredit() const { return qDebitCredit_; }
    Dataset* qAccountGroups() const { return qAccountGroups_; }
    Dataset* qRecurTypes() const { return qRecurTypes_; }
    Dataset* qDateFormat() const { return qDateFormat_; }
    Dataset* qFY() const { return qFY_; }

    // The next free TIID of an item type (largest TIID with TISYS below 1, plus 1).
    int getCatID(const QString& titleType);

private:
    void createDatasets();
    void runCreationProcedures();

    QString databaseFile_;
    std::unique_ptr<Database> database_;
    std::unique_ptr<DbTransaction> trRead_;
    std::unique_ptr<DbTransaction> trWrite_;
    Dataset* qParams_ = nullptr;
    Dataset* qParamsDefCurr_ = nullptr;
    Dataset* qParamsMultCurr_ = nullptr;
    Dataset* qCurrencyLookup_ = nullptr;
    Dataset* qIncExp_ = nullptr;
    Dataset* qIncExpLookup_ = nullptr;
    Dataset* qCat1Lookup_ = nullptr;
    Dataset* qCat2Lookup_ = nullptr;
    Dataset* qCat3Lookup_ = nullptr;
    Dataset* qDebitCredit_ = nullptr;
    Dataset* qAccountGroups_ = nullptr;
    Dataset* qRecurTypes_ = nullptr;
    Dataset* qDateFormat_ = nullptr;
    Dataset* qFY_ = nullptr;
};

// The name the whole program uses for the data module.
inline Tdm* dm()
{
    return Tdm::instance();
}
