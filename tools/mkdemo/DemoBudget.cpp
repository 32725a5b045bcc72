/*
 * Writes the demo's period budgets: it reads every live category of classes 1, 2, 5 and 6 that has
 * a non-zero goal in TITLES, finds the first actual transaction date, and writes one BUDGET row
 * per goal for each whole month from that month up to, but not including, today's month. Expense
 * goals are scaled by a repeating seasonal factor and rounded to fives, other goals are written as
 * they are. The stored procedures then roll the template out from today and recalculate the
 * totals. It runs inside the caller's transaction and needs the transactions written first, since
 * the first month comes from them.
 */
#include "DemoBudget.h"

#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"

#include <cmath>
#include <vector>

namespace {

// One category's plan: its id, the budget type returned by BUDGET_TYPE_OF_CLASS for its class, and
// its monthly goal from TIAA.
struct Goal
{
    int category = 0;
    QString type;
    double amount = 0;
};

} // namespace

int FillDemoBudget(DbTransaction& transaction, const QDate& today)
{
    // each class's lines numbered 1, 2, 3 ...: income and expense categories pair up on the dashboard
    DbStatement(transaction, QStringLiteral("EXECUTE PROCEDURE Z_REORDER_TITLES")).execute();
    std::vector<Goal> goals;
    {
        DbStatement read(transaction, QStringLiteral(
            "SELECT TIID, BUDGET_TYPE_OF_CLASS(TICID), TIAA FROM TITLES "
            "WHERE TITYPE = 'C1' AND TIDEL = 0 AND TICID IN ('1', '2', '5', '6') AND COALESCE(TIAA, 0) <> 0"));
        auto cursor = read.open();
        while (cursor->fetch())
            goals.push_back(Goal{cursor->value(0).toInt(), cursor->value(1).toString(), cursor->value(2).toDouble()});
    }
    // Stays invalid when there are no actual transactions; then no period rows are written, but
    // the rollout and the totals below still run.
    QDate first;
    {
        DbStatement firstDay(transaction, QStringLiteral("SELECT MIN(TRDATE) FROM TRANSACTIONS WHERE TRST = '1'"));
        auto cursor = firstDay.open();
        if (cursor->fetch())
            first = cursor->value(0).toDate();
    }
    int written = 0;
    if (first.isValid()) {
        DbStatement write(transaction, QStringLiteral(
            "UPDATE OR INSERT INTO BUDGET (BSTYPE, BSFY, BSPN, BSCAT1, BSAA, BSEDITED) "
            "VALUES (:t, :y, :m, :c, :a, 0) MATCHING (BSTYPE, BSFY, BSPN, BSCAT1)"));
        // Six factors taken in turn by category plus month, so neighbouring categories swing in
        // different months.
        static const double swing[] = {1.0, 0.95, 1.05, 0.9, 1.1, 1.0};
        // Starts on the 1st of the first transaction's month and stops before today's month, so
        // the current month gets no row from this loop.
        for (QDate month(first.year(), first.month(), 1); month < QDate(today.year(), today.month(), 1);
             month = month.addMonths(1)) {
            for (const Goal& goal : goals) {
                // incomes are planned as they are; spending plans move with the seasons, to fives
                const double factor = goal.type == QLatin1String("E") ? swing[(goal.category + month.month()) % 6] : 1.0;
                write.bind(QStringLiteral("t"), goal.type);
                write.bind(QStringLiteral("y"), month.year());
                write.bind(QStringLiteral("m"), month.month());
                write.bind(QStringLiteral("c"), goal.category);
                write.bind(QStringLiteral("a"), std::round(goal.amount * factor / 5.0) * 5.0);
                write.execute();
                ++written;
            }
        }
    }
    // Rolls the budget template out starting from today.
    DbStatement rollout(transaction, QStringLiteral("EXECUTE PROCEDURE ROLLOUT_BUDGETS_FROM(:d)"));
    rollout.bind(QStringLiteral("d"), today);
    rollout.execute();
    DbStatement totals(transaction, QStringLiteral("EXECUTE PROCEDURE RECALCULATE_BUDGET_TOTALS"));
    totals.execute();
    return written;
}
