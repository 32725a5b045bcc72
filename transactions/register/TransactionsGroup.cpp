#include "transactions/register/TransactionsGroup.h"

#include "reference/AccountKind.h"
#include "transactions/TransactionStatements.h"

namespace TransactionsGroup {

namespace {

const QString NoDate = QStringLiteral("CAST('0001-01-01' AS DATE)");
const QString LastDate = QStringLiteral("CAST('9999-12-31' AS DATE)");

// The first day of the month and of the ISO week (Monday) of a date.
QString monthStart(const QString& date)
{
    return QStringLiteral("DATEADD(1 - EXTRACT(DAY FROM %1) DAY TO %1)").arg(date);
}

QString weekStart(const QString& date)
{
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

int positionOf(const QString& column)
{
    const auto& columns = TransactionStatements::registerColumns();
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].name == column)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

enum class Period { Week, Month };

// The value of one register column in a subtotal row of the grouped rows G.
QString subtotalValue(const QString& column, Period period)
{
    const bool weekly = period == Period::Week;
    if (column == QLatin1String("TRID"))
        return QStringLiteral("0");
    if (column == QLatin1String("TRST"))
        return QStringLiteral("C.TICID");
    if (column == QLatin1String("TRTYPE"))
        return QStringLiteral("'Z'");
    if (column == QLatin1String("TRFY"))
        return weekly ? QStringLiteral("EXTRACT(YEAR FROM DATEADD(3 DAY TO G.GWEEK))")
                      : QStringLiteral("EXTRACT(YEAR FROM G.GMONTH)");
    if (column == QLatin1String("TRPN"))
        return weekly ? QStringLiteral("EXTRACT(MONTH FROM DATEADD(3 DAY TO G.GWEEK))")
                      : QStringLiteral("EXTRACT(MONTH FROM G.GMONTH)");
    if (column == QLatin1String("TRWEEK"))
        return weekly ? QStringLiteral("EXTRACT(WEEK FROM G.GWEEK)") : QStringLiteral("0");
    if (column == QLatin1String("TRORDER"))
        return QStringLiteral("1000");
    if (column == QLatin1String("TRCAT1"))
        return QStringLiteral("G.TRCAT1");
    if (column == QLatin1String("TRRMK"))
        return QStringLiteral("'%1'").arg(weekly ? WeeklyLabel : MonthlyLabel);
    if (column == QLatin1String("TRHIGHLIGHT"))
        return QStringLiteral("0");
    if (AccountKinds::isAmountColumn(column))
        return QStringLiteral("NULLIF(SUM(G.%1), 0)").arg(column);
    if (column == QLatin1String("TRDACCAA") || column == QLatin1String("TRCACCAA") || column == QLatin1String("TRIACCAA"))
        return QStringLiteral("SUM(G.%1)").arg(column);
    if (column == QLatin1String("TRBALANCE"))
        return QStringLiteral("-(COALESCE(SUM(G.TRDACCAA), 0) + COALESCE(SUM(G.TRCACCAA), 0))");
    return QStringLiteral("NULL");
}

QString periodHalf(const SubtotalChoice& choice, Period period, const QString& conditionLines)
{
    QStringList values;
    for (const TransactionStatements::Column& column : TransactionStatements::registerColumns())
        values << QStringLiteral("CAST(%1 AS %2)").arg(subtotalValue(column.name, period), column.sqlType);
    const bool weekly = period == Period::Week;
    values << QStringLiteral("G.GMONTH") << (weekly ? QStringLiteral("G.GWEEK") : LastDate)
           << QStringLiteral("CAST(%1 AS SMALLINT)").arg(weekly ? 1 : 2) << QStringLiteral("CAST(C.TIORDER AS INTEGER)");
    QString rows = QStringLiteral(
                       "SELECT %1 AS GMONTH, %2 AS GWEEK, T.* FROM TRANSACTIONS T\n"
                       "  WHERE T.TRST = '1' AND T.TRDATE >= :DateFrom AND T.TRDATE <= :DateThru")
                       .arg(monthKey(choice, QStringLiteral("T.TRDATE")), weekKey(choice, QStringLiteral("T.TRDATE")));
    if (!conditionLines.isEmpty())
        rows += QLatin1Char('\n') + conditionLines;
    return QStringLiteral(
               "UNION ALL\n"
               "SELECT %1\n"
               "FROM (%2) G\n"
               "JOIN TITLES C ON C.TITYPE = 'C1' AND C.TIID = G.TRCAT1 AND C.TIDEP = 1\n"
               "GROUP BY G.GMONTH%3, G.TRCAT1, C.TICID, C.TIORDER")
        .arg(values.join(QStringLiteral(", ")), rows, weekly ? QStringLiteral(", G.GWEEK") : QString());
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
    return QStringLiteral(",\n  %1 AS TRSORTMONTH, %2 AS TRSORTWEEK, CAST(0 AS SMALLINT) AS TRSORTKIND, "
                          "CAST(0 AS INTEGER) AS TRSORTCAT")
        .arg(monthKey(choice, QStringLiteral("T.TRDATE")), weekKey(choice, QStringLiteral("T.TRDATE")));
}

QString subtotalHalf(const SubtotalChoice& choice, const QString& conditionLines)
{
    QStringList halves;
    if (choice.weekly)
        halves << periodHalf(choice, Period::Week, conditionLines);
    if (choice.monthly)
        halves << periodHalf(choice, Period::Month, conditionLines);
    return halves.join(QLatin1Char('\n'));
}

QString orderBy()
{
    const int columns = static_cast<int>(TransactionStatements::registerColumns().size());
    return QStringLiteral("ORDER BY %1, %2, %3, %4, %5, %6, %7, %8")
        .arg(columns + 1)
        .arg(columns + 2)
        .arg(columns + 3)
        .arg(positionOf(QStringLiteral("TRST")))
        .arg(columns + 4)
        .arg(positionOf(QStringLiteral("TRDATE")))
        .arg(positionOf(QStringLiteral("TRORDER")))
        .arg(positionOf(QStringLiteral("TRID")));
}

} // namespace TransactionsGroup
