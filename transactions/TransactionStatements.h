#pragma once
#include "reference/AccountKind.h"

#include <QString>
#include <QStringList>
#include <vector>

// The statements of the transaction datasets. Values always travel as bound parameters; column
// names come only from the schema.
//
// The register's select (qTransactions) keeps a fixed line layout so that the register can put
// its filters, its drill-down, the start of its first read and its order in place by line number
// (Dataset::replaceLine) and take them out again (restoreLine):
//
//   line  1      SELECT
//   lines 2..8   the columns (RegisterLine::FirstColumn .. LastColumn), the computed balances last;
//                lines 4..6 the amount columns of the debit, credit-card and investment accounts
//                read (RegisterLine::FirstAmounts; registerAmountLines)
//   line  9      FROM TRANSACTIONS T
//   line 10      WHERE T.TRST = '1'
//   line 11      the date window: :DateFrom and :DateThru (bind a real early date for "All");
//                the first read of the last rows puts a later start in its place (RegisterTail)
//   line 12      "--  and Grid Filter"      the column filters, each "  and <condition>"
//   line 13      "--  and Drill Down"       the drill-down conditions
//   line 14      "--  and Non-Zero Filter"  the non-zero filter of one account
//   line 15      "-- REWRITABLE LINE"       free
//   line 16      ORDER BY T.TRDATE, T.TRORDER, T.TRID
//
// registerColumns() lists the columns in select order with their SQL types.
namespace TransactionStatements {

namespace RegisterLine {
inline constexpr int FirstColumn = 2;
inline constexpr int FirstAmounts = 4; // .. 6
inline constexpr int LastColumn = 8;
inline constexpr int DateWindow = 11;
inline constexpr int GridFilter = 12;
inline constexpr int DrillDown = 13;
inline constexpr int NonZeroFilter = 14;
inline constexpr int Spare = 15;
inline constexpr int OrderBy = 16;
} // namespace RegisterLine

struct Column
{
    QString name;
    QString sqlType; // as a CAST would name it
    bool computed = false; // not a stored column: never written
};

const std::vector<Column>& registerColumns();

QString registerSelect();
// The register reads the amount columns of the accounts it shows. Its insert, update and refresh
// are built over the same columns: an update writes only the amounts read (an account's amounts
// the row was read without stay as they are), an insert leaves the others empty.
// The three texts of lines 4..6 for the amount columns read (in any order; others are ignored).
QStringList registerAmountLines(const QStringList& amounts);
QString registerInsert(const QStringList& amounts = AccountKinds::allAmountColumns());
QString registerUpdate(const QStringList& amounts = AccountKinds::allAmountColumns());
QString registerDelete();
QString registerRefresh(const QStringList& amounts = AccountKinds::allAmountColumns());

// Forecast rows (TRST '0'): the same columns, all dates, in (TRDATE, TRORDER) order.
QString forecastSelect();
QString forecastInsert();
QString forecastUpdate();
QString forecastDelete();
QString forecastRefresh();

// Scheduled definitions (TRST 'A'..'H'), in (TRST, TRDATERECUR, TRORDER) order; no balances.
QString scheduledSelect();
QString scheduledInsert();
QString scheduledUpdate();
QString scheduledDelete();
QString scheduledRefresh();

} // namespace TransactionStatements
