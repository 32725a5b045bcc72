/*
 * Builds the SQL text of the four sort columns the transactions carry, so the engine's rows sort
 * with the subtotal rows SubtotalRows makes. Month and week starts are computed in SQL the same
 * way SubtotalRows computes them in C++. A period kind that is not chosen gets one fixed date, so
 * it never splits rows.
 */
#include "transactions/register/TransactionsGroup.h"

namespace TransactionsGroup {

namespace {

// A constant date keeps the column's type a date and makes every row compare equal on a period
// kind that is not chosen.
const QString NoDate = QStringLiteral("CAST('0001-01-01' AS DATE)");

// The first day of the month and of the ISO week (Monday) of a date.
QString monthStart(const QString& date)
{
    // For example, the 17th steps back 16 days to the 1st.
    return QStringLiteral("DATEADD(1 - EXTRACT(DAY FROM %1) DAY TO %1)").arg(date);
}

QString weekStart(const QString& date)
{
    // With weekdays counted from 0 on Sunday, a Sunday steps back (0 + 6) mod 7 = 6 days and a
    // Monday 0 days, so every date lands on its Monday.
    return QStringLiteral("DATEADD(-MOD(EXTRACT(WEEKDAY FROM %1) + 6, 7) DAY TO %1)").arg(date);
}

QString monthKey(const SubtotalChoice& choice, const QString& date)
{
    return choice.monthly ? monthStart(date) : NoDate;
}

QString weekKey(const SubtotalChoice& choice, const QString& date)
{
    return choice.weekly ? weekStart(date) : NoDate;
}

} // namespace

const QStringList& sortFields()
{
    static const QStringList fields{QStringLiteral("TRSORTMONTH"), QStringLiteral("TRSORTWEEK"),
                                    QStringLiteral("TRSORTKIND"), QStringLiteral("TRSORTCAT")};
    return fields;
}

QString transactionSortColumns(const SubtotalChoice& choice)
{
    // Transactions get TRSORTKIND 0 and TRSORTCAT 0, so within a period they sort before its
    // weekly (1) and monthly (2) subtotal rows. The casts fix the column types for the subtotal
    // rows' values.
    return QStringLiteral(",\n  %1 AS TRSORTMONTH, %2 AS TRSORTWEEK, CAST(0 AS SMALLINT) AS TRSORTKIND, "
                          "CAST(0 AS INTEGER) AS TRSORTCAT")
        .arg(monthKey(choice, QStringLiteral("T.TRDATE")), weekKey(choice, QStringLiteral("T.TRDATE")));
}

} // namespace TransactionsGroup
