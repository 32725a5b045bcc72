#pragma once
#include "reference/AccountKind.h"
#include "transactions/register/RegisterFilter.h"
#include "transactions/register/TransactionsGroup.h"

#include <QList>

class Dataset;
class Tdm;

// BuildRegisterQuery: puts the register's conditions into qTransactions and its five filter lists
// and opens the register. The filter lists are left closed: each scans the whole date window, so
// each is opened when its filter box is used (FilterCompletions). The select texts keep their
// layout; the condition, subtotal and order lines are replaced (never appended) on every build,
// and every value goes in as a bound parameter. Each filter list receives every condition except
// the one on its own column.
class RegisterQuery
{
public:
    explicit RegisterQuery(Tdm& module) : module_(module) {}

    // The whole build: closes the datasets, rewrites them, sets the date window, opens the register
    // (re-reading is not a scroll: the remembered place is kept) and puts the cursor back on the
    // remembered row. Raises ColumnFilterError for a filter value that cannot be
    // read; the datasets then stay closed. The register reads the amount columns given (those of
    // the accounts shown), and its edits write only those.
    void build(const RegisterFilter& filter, const SubtotalChoice& subtotals,
               const QStringList& amounts = AccountKinds::allAmountColumns());

    // Only the rewriting: statement lines and parameter values (the datasets stay as they are).
    void rewrite(const RegisterFilter& filter, const SubtotalChoice& subtotals,
                 const QStringList& amounts = AccountKinds::allAmountColumns());

    // The amount columns the open register read, in table order.
    static QStringList amountColumnsRead(const Dataset& records);

    // qIncExpFilter, qCatFilter1, qCatFilter2, qCatFilter3, qRMKFilter.
    QList<Dataset*> filterLists() const;
    // The column whose filter a list leaves out.
    static FilterColumn ownColumn(int listIndex);

    // The fields of the register the grid may write: the date, type, categories, comment,
    // highlight and the amounts. Everything else is read only (balances, keys, sort columns).
    static bool isEditableField(const QString& field);
    // Applies isEditableField to the register's fields (after every open).
    static void markReadOnlyFields(Dataset& records);

    // Puts the register's cursor on the remembered row, or the nearest by successively coarser
    // keys; the last row when none matches. A row found among the last rows read first is taken
    // without waiting for the rest when it cannot be anywhere else.
    void restorePosition(Dataset& records, const SubtotalChoice& subtotals) const;

private:
    void writeDebugTexts() const;

    Tdm& module_;
};
