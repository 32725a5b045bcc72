#include "transactions/register/RegisterTail.h"

#include "store/dataset/Dataset.h"
#include "transactions/TransactionStatements.h"

#include <QStringList>
#include <algorithm>

namespace RegisterTail {

namespace Line = TransactionStatements::RegisterLine;

QDate periodStart(const QDate& date, const SubtotalChoice& subtotals)
{
    // A month's subtotal rows need the whole month; its first day also begins a week's rows, as
    // a week ends where its month ends.
    if (subtotals.monthly)
        return QDate(date.year(), date.month(), 1);
    if (subtotals.weekly)
        return date.addDays(1 - date.dayOfWeek()); // Monday
    return date;
}

QString condition(Dataset& records, const SubtotalChoice& subtotals, int firstRows)
{
    // The register's own conditions, newest first along the descending position index: the date
    // of the row that many rows from the end.
    QStringList lines{QStringLiteral("SELECT T.TRDATE")};
    for (int line = Line::LastColumn + 1; line <= Line::NonZeroFilter; ++line)
        lines << records.lineText(line);
    lines << QStringLiteral("ORDER BY T.TRST DESC, T.TRDATE DESC, T.TRORDER DESC, T.TRID DESC")
          << QStringLiteral("ROWS %1 TO %1").arg(std::max(firstRows, 1));
    const QVariantList row = records.firstRowOf(lines.join(QLatin1Char('\n')));
    if (row.isEmpty() || !row.first().toDate().isValid())
        return {};
    // The date window's own line with the later start: one lower bound, so that the engine starts
    // its walk along the position index there (a second bound beside the window's would leave it
    // walking from the window's start).
    const QDate windowStart = records.param(QStringLiteral("DateFrom")).toDate();
    records.setParam(QStringLiteral("TailFrom"), std::max(periodStart(row.first().toDate(), subtotals), windowStart));
    return QStringLiteral("  AND T.TRDATE >= :TailFrom AND T.TRDATE <= :DateThru");
}

} // namespace RegisterTail
