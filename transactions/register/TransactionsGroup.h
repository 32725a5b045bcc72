#pragma once
#include <QString>
#include <QStringList>

// Which subtotal rows the register shows after its transactions.
struct SubtotalChoice
{
    bool weekly = false;
    bool monthly = false;
    bool any() const { return weekly || monthly; }
};

// The template of the register's subtotal rows (qTransactionsGroup). Per week (and, with monthly
// subtotals, per month) and per budget category whose "Include in Subtotals" is set, one row with
// TRID 0, TRTYPE "Z", TRST = the category's class, TRORDER 1000, the sums of every amount column
// and, in TRBALANCE, the spending of the period: -(sum TRDACCAA + sum TRCACCAA).
//
// Rows are ordered by the first day of their period, never by a bare week number (the ISO week 1
// of 2025 begins on 30 December 2024): transactions first, then the week's subtotal rows (income
// classes first, then by the categories' order), then after a month's last week its monthly
// subtotal rows. Both kinds of row carry four sort columns for that (TRSORTMONTH, TRSORTWEEK,
// TRSORTKIND, TRSORTCAT), appended to the register's column list. The transactions come from the
// engine in date order, and SubtotalRows puts each period's rows in after them as they arrive.
namespace TransactionsGroup {

inline const QString WeeklyLabel = QStringLiteral("Weekly subtotal");
inline const QString MonthlyLabel = QStringLiteral("Monthly subtotal");

const QStringList& sortFields();
// ",\n  <sort columns>" for the transactions (their rows' own period).
QString transactionSortColumns(const SubtotalChoice& choice);

} // namespace TransactionsGroup
