/*
 * Sums the transaction table's amount columns and account totals, adds the accounts' opening
 * balances, and turns the result into the values the register's footers show. Both read and
 * readBoth first keep only the schema's amount column names. They then run one aggregate query per
 * kind of row through sumsOf and finish with withOpeningBalances, which also rounds the balance
 * figures to cents. readBoth reads the actual rows once and reuses that result as the start of the
 * projected totals, so only the forecast rows are summed a second time. footerValues needs no
 * database; it works on a finished GrandTotals alone.
 */
#include "transactions/register/RegisterTotals.h"

#include "reference/AccountKind.h"
#include "shell/Rounding.h"
#include "store/DataModule.h"
#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"

#include <QStringList>
#include <cmath>

namespace RegisterTotals {

namespace {

// Below this a net amount is nothing (what is left of adding decimal fractions).
constexpr double Nothing = 0.0005;

// Money is kept to cents: a sum of decimal fractions is not exactly zero in binary (+ 0.0 turns -0 into 0).
double cents(double x)
{
    // For example, 0.1 + 0.2 is 0.30000000000000004 in binary and comes back as 0.3.
    return Rounding::toFractionOf(x, 100) + 0.0;
}

// Only names of the schema's amount columns enter the text.
QStringList schemaColumns(const QStringList& amounts)
{
    QStringList columns;
    for (const QString& column : amounts) {
        // A name that is not an amount column is dropped without notice. The rest are upper-cased,
        // so the sums are keyed by upper-case names whatever case the caller used, and the
        // caller's order is kept.
        if (AccountKinds::isAmountColumn(column))
            columns << column.toUpper();
    }
    return columns;
}

// The sums of one kind of row ('1' actual, '0' forecast), before the opening balances.
struct Sums
{
    // Keyed by the upper-case column names from schemaColumns.
    QHash<QString, double> amounts;
    double debit = 0, credit = 0, investment = 0, reimbursements = 0, special = 0;

    // A key missing on this side starts at 0 through QHash's operator[], so a column met only in
    // the forecast sums is still carried over.
    Sums& operator+=(const Sums& other)
    {
        for (auto it = other.amounts.constBegin(); it != other.amounts.constEnd(); ++it)
            amounts[it.key()] += it.value();
        debit += other.debit;
        credit += other.credit;
        investment += other.investment;
        reimbursements += other.reimbursements;
        special += other.special;
        return *this;
    }
};

// The position index leads with the kind of row: the few forecast rows are summed without
// reading the actual ones.
Sums sumsOf(Tdm& module, const char* kind, const QStringList& amounts)
{
    // The select list is one sum per amount column, then five fixed sums in a fixed order. The
    // reads below take the values back by position, so both lists must change together. The inner
    // COALESCE counts a row with only one account side filled: an "R" row with TRDACCAA -20 and
    // TRCACCAA null adds -20, and the negation gives reimbursements 20.
    QStringList sums;
    for (const QString& column : amounts)
        sums << QStringLiteral("COALESCE(SUM(%1), 0)").arg(column);
    sums << QStringLiteral("COALESCE(SUM(TRDACCAA), 0)") << QStringLiteral("COALESCE(SUM(TRCACCAA), 0)")
         << QStringLiteral("COALESCE(SUM(TRIACCAA), 0)")
         << QStringLiteral("-COALESCE(SUM(IIF(TRTYPE = 'R', COALESCE(TRDACCAA, 0) + COALESCE(TRCACCAA, 0), 0)), 0)")
         << QStringLiteral("-COALESCE(SUM(IIF(TRTYPE = 'S', COALESCE(TRDACCAA, 0) + COALESCE(TRCACCAA, 0), 0)), 0)");
    // Column names cannot be bound, so they are written into the text, which is why only schema
    // names get this far. The kind of row is bound.
    DbStatement query(module.trRead(), QStringLiteral("SELECT %1\nFROM TRANSACTIONS\nWHERE TRST = :kind")
                                           .arg(sums.join(QStringLiteral(",\n  "))));
    query.bind(QStringLiteral("kind"), QLatin1String(kind));
    auto cursor = query.open();
    Sums result;
    // An aggregate with no GROUP BY returns one row even over no rows, and COALESCE makes its sums
    // 0. Only a failed fetch ends here, and it gives all zeros.
    if (!cursor->fetch())
        return result;
    // The index runs on past the amount columns: with 3 columns, debit is read at 3, credit at 4,
    // investment at 5, reimbursements at 6 and special at 7.
    int i = 0;
    for (; i < amounts.size(); ++i)
        result.amounts.insert(amounts[i], cursor->value(i).toDouble());
    result.debit = cursor->value(i++).toDouble();
    result.credit = cursor->value(i++).toDouble();
    result.investment = cursor->value(i++).toDouble();
    result.reimbursements = cursor->value(i++).toDouble();
    result.special = cursor->value(i).toDouble();
    return result;
}

// The balances start from the opening balances (a card's is what is owed: negated), as the
// running balances and the accounts section count them.
GrandTotals withOpeningBalances(Tdm& module, const Sums& sums)
{
    DbStatement query(module.trRead(),
                      QStringLiteral("SELECT COALESCE(SUM(OPDEB), 0), COALESCE(SUM(OPCRE), 0), COALESCE(SUM(OPINV), 0)\n"
                                     "FROM V_OPENING_BALANCES"));
    auto cursor = query.open();
    // With no row fetched, every opening balance counts as 0.
    const bool opened = cursor->fetch();
    const auto opening = [&](int i) { return opened ? cursor->value(i).toDouble() : 0.0; };
    GrandTotals totals;
    // The amount sums are passed on unrounded; only the five balance figures are kept to cents.
    totals.amounts = sums.amounts;
    // Reimbursements and special have no opening balance and are only rounded.
    totals.reimbursements = cents(sums.reimbursements);
    totals.special = cents(sums.special);
    totals.debit = cents(sums.debit + opening(0));
    totals.credit = cents(sums.credit + opening(1));
    totals.investment = cents(sums.investment + opening(2));
    return totals;
}

} // namespace

// The actual rows ("1") are always summed. The forecast rows ("0") are added only with
// withForecast, and the opening balances are read once after that.
GrandTotals read(Tdm& module, bool withForecast, const QStringList& amounts)
{
    const QStringList columns = schemaColumns(amounts);
    Sums sums = sumsOf(module, "1", columns);
    if (withForecast)
        sums += sumsOf(module, "0", columns);
    return withOpeningBalances(module, sums);
}

// actual is copied before the forecast sums are added, so the first result keeps only the actual
// rows. The opening balances are read once for each result.
std::pair<GrandTotals, GrandTotals> readBoth(Tdm& module, const QStringList& amounts)
{
    const QStringList columns = schemaColumns(amounts);
    const Sums actual = sumsOf(module, "1", columns);
    Sums projected = actual;
    projected += sumsOf(module, "0", columns);
    return {withOpeningBalances(module, actual), withOpeningBalances(module, projected)};
}

// For each of the three kinds and each slot, the pair's left and right sums are netted, and a
// column that is absent counts as 0. For example, left 12.5 and right 20 give a net of -7.5, so
// 7.5 goes under the right column and the left one is left out. A net within 0.0005 of zero puts
// neither column in.
QHash<QString, double> footerValues(const GrandTotals& totals)
{
    QHash<QString, double> footers;
    for (AccountKind kind : {AccountKind::Debit, AccountKind::Credit, AccountKind::Investment}) {
        for (int slot = 1; slot <= AccountKinds::SlotCount; ++slot) {
            const QString left = AccountKinds::debitColumn(kind, slot);
            const QString right = AccountKinds::creditColumn(kind, slot);
            const double net = totals.amounts.value(left) - totals.amounts.value(right);
            if (net > Nothing)
                footers.insert(left, net);
            else if (net < -Nothing)
                footers.insert(right, -net);
        }
    }
    // Each combined balance is rounded again, because a sum of cent values can drift in binary.
    // For example, d 100.10 and c -40.05 give TRBALANCE 60.05. The PROJ columns add reimbursements
    // and/or special, and the INV columns add the investments.
    const double d = totals.debit, c = totals.credit, i = totals.investment;
    const double reim = totals.reimbursements, special = totals.special;
    footers.insert(QStringLiteral("TRBALDEB"), d);
    footers.insert(QStringLiteral("TRBALCRE"), c);
    footers.insert(QStringLiteral("TRBALANCE"), cents(d + c));
    footers.insert(QStringLiteral("TRBALREIM"), reim);
    footers.insert(QStringLiteral("TRBALSPEC"), special);
    footers.insert(QStringLiteral("TRBALPROJREIM"), cents(d + c + reim));
    footers.insert(QStringLiteral("TRBALPROJSPEC"), cents(d + c + special));
    footers.insert(QStringLiteral("TRBALPROJ"), cents(d + c + reim + special));
    footers.insert(QStringLiteral("TRBALINV"), i);
    footers.insert(QStringLiteral("TRBALTOTAL"), cents(d + c + i));
    footers.insert(QStringLiteral("TRBALPROJREIMINV"), cents(d + c + reim + i));
    footers.insert(QStringLiteral("TRBALPROJSPECINV"), cents(d + c + special + i));
    footers.insert(QStringLiteral("TRBALPROJINV"), cents(d + c + reim + special + i));
    return footers;
}

} // namespace RegisterTotals
