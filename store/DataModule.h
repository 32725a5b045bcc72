#pragma once
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class Database;
class DbTransaction;
class Dataset;
class MemTable;
class ParamList;
class RecordSet;
class AccountRecords;
class AccountGroups;
class Currencies;
class PostingRules;

// What the data module and its rules need from the screens: the shared message boxes, the wait
// window, the status bar and the mouse cursor. The main window fills the slots; tests put
// recorders there. An empty slot is skipped. Core code never includes a widget.
struct ModuleHooks
{
    std::function<void(const QString& text)> showInformation;
    std::function<void(const QString& text)> showError;
    // The non-modal wait window with a text, and its closing.
    std::function<void(const QString& text)> showWait;
    std::function<void()> closeWait;
    std::function<void(int panel, const QString& text)> setStatusText;
    // The hourglass (true) or the normal cursor (false).
    std::function<void(bool busy)> setBusyCursor;
    // Lets pending window messages run (the status text shows before a long post).
    std::function<void()> processEvents;

    void information(const QString& text) const
    {
        if (showInformation)
            showInformation(text);
    }
    void error(const QString& text) const
    {
        if (showError)
            showError(text);
    }
    void status(int panel, const QString& text) const
    {
        if (setStatusText)
            setStatusText(panel, text);
    }
    void busy(bool on) const
    {
        if (setBusyCursor)
            setBusyCursor(on);
    }
    void pump() const
    {
        if (processEvents)
            processEvents();
    }
};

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
    // A step of every opening that runs after the previous file is closed and before the new one
    // is attached: the pending update script, which attaches to the files itself.
    void setBeforeAttach(std::function<void()> step) { beforeAttach_ = std::move(step); }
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

    // Posts or deletes the current row of a record set. A dataset's database errors pass the
    // central handler on their way (a known one shows its fixed message and ends in SilentAbort,
    // the row left as it was: still in edit after a failed post); any other DbError reaches the
    // caller. The same as records.post() / records.remove(), named for the sections' callers.
    void post(RecordSet& records);
    void remove(RecordSet& records);

    // The screens' side of the module.
    ModuleHooks& hooks() { return hooks_; }

    // Accounts (the three kinds), account groups and currencies.
    Dataset* qAccountsDebit() const { return qAccountsDebit_; }
    Dataset* qAccountsCredit() const { return qAccountsCredit_; }
    Dataset* qAccountsInvestment() const { return qAccountsInvestment_; }
    Dataset* qCurrencyTitle() const { return qCurrencyTitle_; }
    Dataset* qRates() const { return qRates_; }
    AccountRecords& accounts() const;
    AccountGroups& accountGroups() const;
    Currencies& currencies() const;

    // Transactions: actual (tag 10), forecast (20), scheduled definitions (30), the statement
    // import's target (70, its statements set by the import) and the register's in-memory copy.
    Dataset* qTransactions() const { return qTransactions_; }
    Dataset* qFutureTransactions() const { return qFutureTransactions_; }
    Dataset* qRecurTransactions() const { return qRecurTransactions_; }
    Dataset* qImportTransactions() const { return qImportTransactions_; }
    MemTable* mtTransactions() const { return mtTransactions_; }
    Dataset* qCat1Dropdown() const { return qCat1Dropdown_; }
    Dataset* qCatFilter1() const { return qCatFilter1_; }
    Dataset* qCatFilter2() const { return qCatFilter2_; }
    Dataset* qCatFilter3() const { return qCatFilter3_; }
    Dataset* qRMKFilter() const { return qRMKFilter_; }
    Dataset* qIncExpFilter() const { return qIncExpFilter_; }
    // Every rule applied when a transaction row is written.
    PostingRules& postingRules() const;

private:
    void createDatasets();
    void createTransactionDatasets();
    void createComponents();
    void dropComponents();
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
    Dataset* qAccountsDebit_ = nullptr;
    Dataset* qAccountsCredit_ = nullptr;
    Dataset* qAccountsInvestment_ = nullptr;
    Dataset* qCurrencyTitle_ = nullptr;
    Dataset* qRates_ = nullptr;
    Dataset* qTransactions_ = nullptr;
    Dataset* qFutureTransactions_ = nullptr;
    Dataset* qRecurTransactions_ = nullptr;
    Dataset* qImportTransactions_ = nullptr;
    MemTable* mtTransactions_ = nullptr;
    Dataset* qCat1Dropdown_ = nullptr;
    Dataset* qCatFilter1_ = nullptr;
    Dataset* qCatFilter2_ = nullptr;
    Dataset* qCatFilter3_ = nullptr;
    Dataset* qRMKFilter_ = nullptr;
    Dataset* qIncExpFilter_ = nullptr;
    ModuleHooks hooks_;
    std::function<void()> beforeAttach_;
    std::unique_ptr<AccountRecords> accounts_;
    std::unique_ptr<AccountGroups> accountGroups_;
    std::unique_ptr<Currencies> currencies_;
    std::unique_ptr<PostingRules> postingRules_;
};

// The name the whole program uses for the data module.
inline Tdm* dm()
{
    return Tdm::instance();
}
