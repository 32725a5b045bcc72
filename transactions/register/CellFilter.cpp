/*
 * Turns a cell of the register into a filter decision. Amount columns filter for non-zero amounts
 * in their account, and six text columns filter by the cell's value. Every other column is
 * refused.
 */
#include "transactions/register/CellFilter.h"

#include "reference/AccountKind.h"

#include <QStringList>

const QString CellFilterDecision::UnsupportedMessage =
    QStringLiteral("This column does not support filtering. Set your cursor in another column.");
const QString CellFilterDecision::OnlyMainGridMessage =
    QStringLiteral("Filter can only be applied to the main Transaction grid.");

CellFilterDecision CellFilterDecision::forCell(const QString& field, const QString& cellText, const QString& typeFilter)
{
    CellFilterDecision decision;
    static const QStringList filtered{QStringLiteral("TRDATE"), QStringLiteral("TRTYPEID"), QStringLiteral("TRCAT1"),
                                      QStringLiteral("TRCAT2"), QStringLiteral("TRCAT3"), QStringLiteral("TRRMK")};
    // This is checked before the empty-cell test, so an empty amount cell still gives NonZero.
    // "TRCACC02CREAA" gives the prefix "TRCACC02".
    if (AccountKinds::isAmountColumn(field)) {
        decision.kind = Kind::NonZero;
        decision.accountPrefix = field.left(8);
        return decision;
    }
    if (!filtered.contains(field)) {
        decision.kind = Kind::Unsupported;
        return decision;
    }
    // The empty cell keeps the default kind, Nothing.
    if (cellText.isEmpty())
        return decision;
    if (field == QLatin1String("TRCAT1") && cellText == QLatin1String("Other")) {
        const bool income = typeFilter.contains(QLatin1String("Income"), Qt::CaseInsensitive);
        const bool expense = typeFilter.contains(QLatin1String("Expense"), Qt::CaseInsensitive);
        if (income && expense)
            decision.filterText = QStringLiteral("'Other Income','Other Expenses'");
        else if (income)
            decision.filterText = QStringLiteral("=Other Income");
        else if (expense)
            decision.filterText = QStringLiteral("=Other Expenses");
        else
            return decision;
        decision.kind = Kind::ColumnFilter;
        return decision;
    }
    // The value itself, exactly; an apostrophe in it is just a character.
    decision.kind = Kind::ColumnFilter;
    // ColumnFilter::parse reads the leading '=' as Equal, so "Food" becomes an exact match on
    // "Food".
    decision.filterText = QLatin1Char('=') + cellText;
    return decision;
}
