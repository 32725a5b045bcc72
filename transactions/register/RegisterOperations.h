#pragma once
#include <QDate>
#include <QList>
#include <QString>

class Dataset;
class RecordSet;
class Tdm;

// The register's commands that talk to the database: moving a row among the rows of its date,
// the balance hint of an amount cell, and the highlight of rows.
namespace RegisterOperations {

inline const QString SortedByDateMessage =
    QStringLiteral("The table is sorted by Date.\r\nChange the Date to move the line further.");

// UPDOWN_TRANSACTION for the current row of the register (status "1") or the forecast ("0"): a
// pending edit is posted first; when the row moved, both rows' balances are due (recalculated at
// once with automatic recalculation on), the dataset is re-read keeping its place and the moved
// row is made current. False when it could not move (the first or last row of its date, a
// subtotal row).
bool moveCurrentRow(Tdm& module, Dataset& records, bool up);

// GETBALANCEBYDOCBYACCOUNT: the account's balance right after the row at (date, order) of kind st.
double balanceAfter(Tdm& module, const QDate& date, int order, const QString& st, int accountOrdinal);

// The hint text of an amount cell: "Account Balance was: " (register) or "Account Balance will
// be: " (forecast) and the balance in the amounts format ("0" with rounding on, "0.00" without,
// when it is 0).
QString balanceHint(double balance, bool forecast, int roundingCode);

// Inverts TRHIGHLIGHT of each row (0-based, subtotal rows skipped) and posts each.
void toggleHighlight(Tdm& module, RecordSet& records, const QList<int>& rows);

} // namespace RegisterOperations
