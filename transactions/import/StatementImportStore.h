#pragma once
#include "ColumnRoles.h"
#include "ImportProposal.h"
#include "ImportProposer.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

class Database;

// An account as the import sees it.
struct ImportAccount
{
    int id = 0;
    QString name;
    QString kind; // ACTYPE "1", "2", "3"
    int slot = 0; // ACORDERINGRID
    QVariant statementCount; // ACSTATEMENTCOUNT (null when never loaded)
    QString statementPath;

    // "TRDACC07": the account's pair of amount columns without "DEBAA" / "CREAA".
    QString columnPrefix() const;
    bool valid() const { return id != 0 && slot >= 1 && slot <= 30 && !columnPrefix().isEmpty(); }
};

// The per-account settings row (STATEMENT_IMPORT).
struct ImportSettings
{
    QString path;
    bool headers = false;
    bool flip = false;
    bool tab = false; // SIDELIMITER 1
    bool reverseAmount = false;
    bool deleteFile = false;
    QDate lastDate;
    QString dateFormatName = QStringLiteral("MM/DD/YYYY");
    bool stored = false; // the row existed
};

// A stored actual row of the account, shown in the target beside the proposals.
struct StoredTransaction
{
    int id = 0;
    QDate date;
    int order = 0;
    int type = 0;
    int category1 = 0;
    int category2 = 0;
    int category3 = 0;
    QString comment;
    qint64 cents = 0; // increase less decrease of the account
    bool highlighted = false;
};

// What an import stored.
struct ImportOutcome
{
    int imported = 0;
    QDate lastDate;              // latest date among the imported rows
    QStringList createdCategories; // "C1:Groceries" ...
    QStringList notes;           // texts changed to fit the database
};

// The statement import's reads and writes on the database. Each write that the screen makes
// while the user works (settings, mapping, rules, the account's last statement) commits at once;
// the import itself is one transaction: all proposals and the categories they name, or nothing.
class StatementImportStore
{
public:
    explicit StatementImportStore(Database& database);

    // Accounts that take part in statement import, by kind and slot.
    std::vector<ImportAccount> accounts();
    // Any account by its name (exact, else ignoring case when that is unambiguous).
    std::optional<ImportAccount> accountByName(const QString& name);
    std::optional<ImportAccount> accountById(int id);
    void setLastStatement(int accountId, int columnCount, const QString& path);

    ImportSettings loadSettings(int accountId);
    // Inserts the row when the account has none. SILASTDATE is written only by the import.
    void saveSettings(int accountId, const ImportSettings& settings);
    // The date format key of a name ("DF" items); 1 when unknown.
    int dateFormatKey(const QString& name);
    std::vector<std::pair<int, QString>> dateFormats();

    void populateMapping(int accountId, int columnCount, const ColumnRoles& recognised);
    void setMapping(int accountId, int column, int code);
    std::vector<std::pair<int, int>> readMapping(int accountId);

    // The account's stored rows dated from..thru, the highest order of each date in that range
    // and every live category: one query each, whatever the size of the statement.
    RegisterSnapshot snapshot(const ImportAccount& account, const QDate& from, const QDate& thru);
    // The account's actual rows dated from `from` on, in register order (date, order, key).
    std::vector<StoredTransaction> recentRows(const ImportAccount& account, const QDate& from);
    // Increase less decrease of the account, opening balance included, in cents.
    qint64 balanceCents(const ImportAccount& account);

    QHash<QString, SmartRule> rules();
    void learnRule(const QString& source, const SmartRule& rule, bool budgetFromColumn, bool placeFromColumn,
                   bool purposeFromColumn, bool commentFromColumn);
    void deleteRule(const QString& source);
    std::optional<SmartRule> rule(const QString& source);

    // Stores the importable proposals as actual transactions of the account, creating the
    // categories they name (when allowNewCategories) and setting SILASTDATE, in one transaction.
    // A database error rolls everything back and reaches the caller.
    ImportOutcome import(const ImportAccount& account, const std::vector<ImportProposal>& proposals,
                         bool allowNewCategories);

    // Names of the items of a type ("TR" transaction types, "C1", "C2", "C3") by number.
    QHash<int, QString> names(const QString& titleType);
    // The light balance recalculation over the rows the import marked (the window runs it when
    // the register opens; a command runs it itself).
    void recalculateBalances();

    // Text as the database can hold it: characters outside Windows-1252 become "?" and the text
    // is cut to maxLength; notes says what changed.
    static QString storable(const QString& text, int maxLength, QStringList* notes = nullptr);

private:
    Database& database_;
};
