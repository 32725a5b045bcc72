/*
 * Works out the expected running balances independently of the database, then compares them with
 * the stored ones. select() reads transaction rows and account openings in a single union.
 * sequence() splits those rows into openings and transaction rows and puts the transactions in
 * balance order. It then sums the slot nets and the reached openings at each row. expect() checks
 * every stored balance against the result.
 */
#include "RunningBalances.h"

#include "TestSql.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace RunningBalances {

namespace {

// Columns of select(): a row kind ('T' a transaction, 'O' an opening balance), then the fields.
enum Column { Kind, St, Date, Order, Id, Letter, FirstBalance, Marks = FirstBalance + BalanceCount, Version, OpeningAmount,
              // FirstAmount is 15; the 180 amount columns follow in allAmountColumns() order: 60
              // per kind D, C, I, each slot giving DEB then CRE.
              FirstAmount };
const char* const BalanceNames[] = {"debit", "credit", "on-hand", "reimbursement", "special", "investment"};

// Kept to cents as the database keeps them (the sums here are exact enough for half-cent ties
// never to occur with amounts in cents).
double cents(long double x)
{
    // Adding 0.0 turns a negative zero into zero: -0.004 rounds to -0.0, and the sum gives 0.0.
    return static_cast<double>(std::round(x * 100.0L) / 100.0L) + 0.0;
}

struct OpeningBalance
{
    QDate date; // null: from the start
    int kind = 0;
    double amount = 0;
};

} // namespace

// Both branches of the union must have the same column count. The opening rows therefore fill the
// 180 amount columns with typed NULLs, and the transaction rows fill the opening-amount column
// with one.
QString select()
{
    QStringList nulls;
    for (int i = 0; i < allAmountColumns().size(); ++i)
        nulls << QStringLiteral("CAST(NULL AS DOUBLE PRECISION)");
    return QStringLiteral("SELECT CAST('T' AS CHAR(1)), TRST, TRDATE, TRORDER, TRID, TRTYPE, TRBALDEB, TRBALCRE, TRBALANCE, "
                          "TRBALREIM, TRBALSPEC, TRBALINV, COALESCE(TRRECALC, 0) + COALESCE(TRRECALCSOFT, 0), "
                          "RDB$RECORD_VERSION, CAST(NULL AS DOUBLE PRECISION), %1 "
                          "FROM TRANSACTIONS WHERE TRST IN ('1', '0') "
                          "UNION ALL "
                          "SELECT 'O', ACTYPE, ACBALANCEDATE, ACORDERINGRID, ACID, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                          "0, RDB$RECORD_VERSION, ACBALANCE, %2 FROM ACCOUNTS")
        .arg(allAmountColumns().join(QStringLiteral(", ")), nulls.join(QStringLiteral(", ")));
}

std::vector<Row> sequence(const std::vector<QVariantList>& rows)
{
    std::vector<Row> out;
    std::vector<std::array<long double, 3>> nets; // per row: debit, credit, investment net
    std::vector<QString> letters;
    std::vector<OpeningBalance> openings;
    for (const QVariantList& r : rows) {
        if (r.value(Kind).toString() == QLatin1String("O")) {
            // ACTYPE '1', '2' and '3' become kinds 0 (debit), 1 (card) and 2 (investment); these
            // index opening[] below.
            openings.push_back({r.value(Date).toDate(), r.value(St).toInt() - 1, r.value(OpeningAmount).toDouble()});
            continue;
        }
        Row row;
        row.id = r.value(Id).toInt();
        row.st = r.value(St).toString();
        row.date = r.value(Date).toDate();
        row.order = r.value(Order).toInt();
        for (int b = 0; b < BalanceCount; ++b)
            row.stored[b] = r.value(FirstBalance + b);
        row.marks = r.value(Marks).toInt();
        row.version = r.value(Version).toLongLong();
        out.push_back(row);
    }
    // The balance sequence.
    std::vector<size_t> index(out.size());
    for (size_t i = 0; i < index.size(); ++i)
        index[i] = i;
    // out holds only the 'T' rows, in input order, so source[i] is the query row of out[i]; index
    // sorts positions into both.
    std::vector<const QVariantList*> source;
    for (const QVariantList& r : rows)
        if (r.value(Kind).toString() == QLatin1String("T"))
            source.push_back(&r);
    // false sorts before true, so actual rows (TRST '1') come before every forecast row.
    std::sort(index.begin(), index.end(), [&](size_t a, size_t b) {
        return std::make_tuple(out[a].st != QLatin1String("1"), out[a].date, out[a].order, out[a].id) <
               std::make_tuple(out[b].st != QLatin1String("1"), out[b].date, out[b].order, out[b].id);
    });
    // The latest date among actual rows. A forecast row dated before it still counts every opening
    // up to that date.
    QDate lastActual;
    for (const Row& row : out)
        if (row.st == QLatin1String("1") && (!lastActual.isValid() || row.date > lastActual))
            lastActual = row.date;

    std::vector<Row> ordered;
    long double net[3] = {0, 0, 0}; // transactions so far, per kind
    long double reim = 0, spec = 0;
    for (size_t i : index) {
        Row row = out[i];
        const QVariantList& r = *source[i];
        long double rowNet[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k)
            for (int slot = 0; slot < 30; ++slot) {
                // Kind k, slot s (counting from 0) is DEB at FirstAmount + 60k + 2s, with CRE next
                // to it. For example, card slot 1 is FirstAmount + 60.
                const int column = FirstAmount + k * 60 + slot * 2;
                rowNet[k] += static_cast<long double>(r.value(column).toDouble()) - r.value(column + 1).toDouble();
            }
        for (int k = 0; k < 3; ++k)
            net[k] += rowNet[k];
        const QString letter = r.value(Letter).toString();
        if (letter == QLatin1String("R"))
            reim -= rowNet[0] + rowNet[1];
        if (letter == QLatin1String("S"))
            spec -= rowNet[0] + rowNet[1];
        // the opening balances reached at this row
        QDate reached = row.date;
        // Example: last actual date 10 March, forecast row dated 5 March; an opening dated 8 March
        // is then counted.
        if (row.st != QLatin1String("1") && lastActual.isValid() && lastActual > reached)
            reached = lastActual;
        long double opening[3] = {0, 0, 0};
        for (const OpeningBalance& o : openings)
            if (!o.date.isValid() || o.date <= reached)
                opening[o.kind] += o.kind == 1 ? -static_cast<long double>(o.amount) : o.amount;
        const double debit = cents(opening[0] + net[0]);
        const double credit = cents(opening[1] + net[1]);
        // On-hand adds the debit and card balances after each has been rounded to cents, so it
        // matches the sum of the two shown balances.
        row.expected = {debit, credit, cents(static_cast<long double>(debit) + credit), cents(reim), cents(spec),
                        cents(opening[2] + net[2])};
        ordered.push_back(row);
    }
    return ordered;
}

void expect(const std::vector<QVariantList>& rows)
{
    for (const Row& row : sequence(rows)) {
        for (int b = 0; b < BalanceCount; ++b) {
            // An ASSERT in this void function stops the whole check at the first row without a
            // balance.
            ASSERT_TRUE(row.stored[b].isValid()) << "row " << row.id << " has no " << BalanceNames[b] << " balance";
            // kept to cents on both sides: equal, not merely near
            EXPECT_NEAR(row.stored[b].toDouble(), row.expected[b], 1e-9) << BalanceNames[b] << " balance of row " << row.id;
        }
    }
}

} // namespace RunningBalances
