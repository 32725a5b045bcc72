/*
 * Builds the 206-column layout once and answers position questions against it. blockOf,
 * alwaysHidden and balanceFields read the positions through the constants in the header, so the
 * list's order and those constants must stay in step.
 */
#include "transactions/register/RegisterColumns.h"

#include "reference/AccountKind.h"

namespace RegisterColumns {

namespace {

QStringList pairsOf(AccountKind kind)
{
    QStringList out;
    for (int slot = 1; slot <= AccountKinds::SlotCount; ++slot)
        out << AccountKinds::debitColumn(kind, slot) << AccountKinds::creditColumn(kind, slot);
    return out;
}

} // namespace

const QStringList& fields()
{
    // The lambda runs only on the first call; 12 fixed columns, 60 debit, 60 credit, 8 balances,
    // 60 investment and 6 totals give Count, 206.
    static const QStringList list = [] {
        QStringList out{QStringLiteral("TRID"),   QStringLiteral("TRDATE"),   QStringLiteral("TRORDER"),
                        QStringLiteral("TRFY"),   QStringLiteral("TRPN"),     QStringLiteral("TRWEEK"),
                        QStringLiteral("TRTYPE"), QStringLiteral("TRTYPEID"), QStringLiteral("TRCAT1"),
                        QStringLiteral("TRCAT2"), QStringLiteral("TRCAT3"),   QStringLiteral("TRRMK")};
        out << pairsOf(AccountKind::Debit) << pairsOf(AccountKind::Credit);
        out << QStringLiteral("TRBALDEB") << QStringLiteral("TRBALCRE") << QStringLiteral("TRBALANCE")
            << QStringLiteral("TRBALREIM") << QStringLiteral("TRBALSPEC") << QStringLiteral("TRBALPROJREIM")
            << QStringLiteral("TRBALPROJSPEC") << QStringLiteral("TRBALPROJ");
        out << pairsOf(AccountKind::Investment);
        out << QStringLiteral("TRBALINV") << QStringLiteral("TRBALTOTAL") << QStringLiteral("TRBALPROJREIMINV")
            << QStringLiteral("TRBALPROJSPECINV") << QStringLiteral("TRBALPROJINV") << QStringLiteral("TRACCAA");
        return out;
    }();
    return list;
}

int positionOf(const QString& field)
{
    // The lookup is upper-cased, so the field's case does not matter; an unknown field gives -1.
    return static_cast<int>(fields().indexOf(field.toUpper()));
}

Block blockOf(int position)
{
    // The limits are tested in rising order, so the first one passed decides: 75 is past
    // FirstCredit but below FirstBalance, so it is Credit. A negative position counts as Fixed.
    if (position < FirstAccount)
        return Block::Fixed;
    if (position < FirstCredit)
        return Block::Debit;
    if (position < FirstBalance)
        return Block::Credit;
    if (position < FirstInvestment)
        return Block::Balances;
    if (position < FirstTotal)
        return Block::Investment;
    return Block::Totals;
}

bool alwaysHidden(int position)
{
    // Positions 0, 2 .. 6 and the last one, 205.
    return position == 0 || (position >= 2 && position <= 6) || position == Count - 1;
}

const QStringList& balanceFields()
{
    static const QStringList list = [] {
        QStringList out = fields().mid(FirstBalance, FirstInvestment - FirstBalance);
        // mid(200, 5) stops before position 205, TRACCAA, which is not a balance.
        out << fields().mid(FirstTotal, Count - 1 - FirstTotal);
        return out;
    }();
    return list;
}

} // namespace RegisterColumns
