#pragma once
#include "ImportProposal.h"
#include "StatementMapper.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <map>
#include <vector>

// A learned rule: what a proposal of its text gets (0 = nothing to apply).
struct SmartRule
{
    int type = 0;
    int category1 = 0;
    int category2 = 0;
    int category3 = 0;
    QString comment;
};

// The account's side of the comparison: its stored rows near the statement's dates, the highest
// order of every date in that range, and the names of the categories.
struct RegisterSnapshot
{
    struct Row
    {
        int id = 0;
        QDate date;
        qint64 cents = 0; // increase less decrease of the account
    };
    std::vector<Row> rows;
    std::map<QDate, int> maxOrder; // every actual row of the date, any account

    struct Category
    {
        int id = 0;
        QString classCode;
    };
    // Keys: the type ("C1", "C2", "C3") + "\n" + the name in lower case.
    QHash<QString, std::vector<Category>> categories;
    static QString categoryKey(const QString& titleType, const QString& name);
    void addCategory(const QString& titleType, const QString& name, int id, const QString& classCode);
    // Budget categories match within their class (the transaction type); places and purposes
    // match by name in any class. 0 when none.
    int findCategory(const QString& titleType, const QString& name, const QString& classCode) const;
};

// Turns parsed lines into proposals: default type by side, learned rules, named categories, the
// filters, and the register comparison. A line matches a stored row of the same account with the
// same side and amount dated within matchDays; each stored row matches one line at most, so two
// equal coffees on one day against one stored coffee leave one proposal.
class ImportProposer
{
public:
    struct Options
    {
        qint64 thresholdCents = 250;
        QDate olderThan; // invalid: no date filter
        int matchDays = 3;
    };

    static std::vector<ImportProposal> propose(const std::vector<ParsedLine>& lines, const RegisterSnapshot& snapshot,
                                               const QHash<QString, SmartRule>& rules, const Options& options);

    // The budget category a type requires (transfers, projects, reimbursable rows ...).
    static int requiredCategory(int type, int category1);
    // The account's balance (increase less decrease, in cents) plus the ticked proposals.
    static qint64 balanceWith(qint64 balanceCents, const std::vector<ImportProposal>& proposals);
};
