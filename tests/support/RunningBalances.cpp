#include "RunningBalances.h"

#include "TestSql.h"

#include <gtest/gtest.h>

namespace RunningBalances {

namespace {

constexpr int FirstAmount = 8;
const char* const BalanceNames[] = {"debit", "credit", "on-hand", "reimbursement", "special", "investment"};

} // namespace

QString select()
{
    return QStringLiteral("SELECT TRID, TRTYPE, TRBALDEB, TRBALCRE, TRBALANCE, TRBALREIM, TRBALSPEC, TRBALINV, %1 "
                          "FROM TRANSACTIONS WHERE TRST IN ('1', '0') "
                          "ORDER BY IIF(TRST = '1', 0, 1), TRDATE, TRORDER, TRID")
        .arg(allAmountColumns().join(QStringLiteral(", ")));
}

void expect(const std::vector<QVariantList>& rows)
{
    double debit = 0, credit = 0, reim = 0, spec = 0, invest = 0;
    for (const QVariantList& row : rows) {
        // The net of each kind: increases less decreases over its 30 slots (a null reads as 0).
        double net[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k)
            for (int slot = 0; slot < 30; ++slot) {
                const int column = FirstAmount + k * 60 + slot * 2;
                net[k] += row.value(column).toDouble() - row.value(column + 1).toDouble();
            }
        debit += net[0];
        credit += net[1];
        invest += net[2];
        const QString type = row.value(1).toString();
        if (type == QLatin1String("R"))
            reim -= net[0] + net[1];
        if (type == QLatin1String("S"))
            spec -= net[0] + net[1];
        const double expected[] = {debit, credit, debit + credit, reim, spec, invest};
        const int id = row.value(0).toInt();
        for (int b = 0; b < 6; ++b) {
            ASSERT_TRUE(row.value(2 + b).isValid()) << "row " << id << " has no " << BalanceNames[b] << " balance";
            EXPECT_NEAR(row.value(2 + b).toDouble(), expected[b], 1e-9) << BalanceNames[b] << " balance of row " << id;
        }
    }
}

} // namespace RunningBalances
