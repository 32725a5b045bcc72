#pragma once
#include "ColumnRoles.h"
#include "ImportProposal.h"
#include "ImportProposer.h"
#include "Statement.h"
#include "StatementImportStore.h"
#include "StatementMapper.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

// One statement of one account from file to proposals, the same for the screen and the command
// line: read the file with the account's settings, store the recognised column roles, read the
// roles back, map the lines, compare them with the register and the learned rules.
class StatementImport
{
public:
    struct Options
    {
        qint64 thresholdCents = 250;
        bool allowNewCategories = true;
        QChar decimalSeparator = QLatin1Char('.');
        int matchDays = 3;
        QDate today = QDate::currentDate();
        // Stored rows shown beside the proposals: from this many days before the statement's
        // earliest date, or (no date column) from this many days before today.
        int recentDaysBefore = 7;
        int recentDaysWithoutDates = 60;
    };

    StatementImport(StatementImportStore& store, ImportAccount account);

    // Reads and proposes. False when the file gives nothing (error() says why).
    bool load(const QString& path, const ImportSettings& settings, const Options& options);
    // Maps and proposes again (after a change of the mapping, the date format, the filters ...),
    // keeping the file's lines. Ticks set by hand are lost.
    void repropose(const ImportSettings& settings, const Options& options);

    // The account as the last load left it (its last statement's column count and path).
    const ImportAccount& account() const { return account_; }
    // The file has as many columns as the statement loaded for the account before it, so the
    // source grid's saved column layout fits it.
    bool sameShapeAsLast() const { return sameShapeAsLast_; }
    // The account's stored rows near the statement, shown above the proposals; read when first
    // asked after a load or re-proposal (the window shows them, the pipeline never needs them).
    // A database error reaches the caller once; the list then stays empty.
    const std::vector<StoredTransaction>& recent() const;
    const Statement& statement() const { return statement_; }
    const ColumnRoles& roles() const { return roles_; }
    const std::vector<ParsedLine>& lines() const { return lines_; }
    std::vector<ImportProposal>& proposals() { return proposals_; }
    const std::vector<ImportProposal>& proposals() const { return proposals_; }
    QString error() const { return statement_.error; }
    QString path() const { return path_; }
    // The account's balance (increase less decrease, opening balance included), read when first
    // asked after a load: it sums every stored row of the account, which only the window's
    // footer needs, never the pipeline itself. A database error reaches the caller once; the
    // balance then reads 0.
    qint64 balanceCents() const;
    qint64 balanceWithProposals() const { return ImportProposer::balanceWith(balanceCents(), proposals_); }
    int proposedCount() const;

    // Ticks or unticks a line by hand (a filter then no longer hides it); a flagged line
    // cannot be ticked. False when refused.
    bool setTicked(int lineId, bool ticked);
    // The user gave a proposal another date: it goes after the rows stored on that date when it
    // is imported. False for a flagged line or an invalid date.
    bool setDate(int lineId, const QDate& date);
    ImportProposal* proposalOf(int lineId);

    // The user gave a proposal another type, categories or comment. When that changed anything,
    // the rule is learned under the text of that very line (categories that come from a mapped
    // statement column are not the rule's) and given to every other proposal of the same text
    // that takes part in smart mapping. Returns how many other proposals took the rule.
    int correct(int lineId, int type, int category1, int category2, int category3, const QString& comment);
    // Deletes the rule of a line's text; the proposals of that text lose their type and
    // categories (back to the type of their side). Returns how many proposals were cleared.
    int forgetRule(int lineId);

    // Imports the ticked proposals in one transaction. With deleteFile, the file is removed
    // afterwards when it is still the same unchanged regular file that was loaded.
    ImportOutcome import(bool allowNewCategories, bool deleteFile, QString* deleteNote = nullptr);

private:
    StatementImportStore& store_;
    ImportAccount account_;
    QString path_;
    QDateTime loadedModified_;
    qint64 loadedSize_ = -1;
    Statement statement_;
    ColumnRoles roles_;
    std::vector<ParsedLine> lines_;
    std::vector<ImportProposal> proposals_;
    QDate recentFrom_;
    mutable std::optional<std::vector<StoredTransaction>> recent_;
    mutable std::optional<qint64> balanceCents_;
    bool sameShapeAsLast_ = false;
};
