/*
 * Creates two loans, a car loan with a residual balance and a mortgage. Each loan is built in
 * three steps: a titled loan, then its term lines, then a database recalculation of its schedule.
 * Each stored payment is computed up front from the same balance, rate, term and residual that go
 * into the first line. The mortgage also gets one active extra payment and ten December extra
 * payments with MTACTIVE set to 0. The steps must run in this order inside one transaction, since
 * recalculation works from the lines already inserted.
 */
#include "DemoLoans.h"

#include "loans/LoanPayment.h"
#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"

#include <QVariantMap>
#include <cmath>

namespace {

// INSERT_MORTGAGE returns the new loan's id in its first column. The matching title row is then
// renamed, with the short name cut to 30 characters and the loan type kept in TIORDER.
int newLoan(DbTransaction& transaction, const QString& name, int type)
{
    const int id = DbStatement(transaction, QStringLiteral("EXECUTE PROCEDURE INSERT_MORTGAGE")).execute().value(0).toInt();
    DbStatement rename(transaction, QStringLiteral("UPDATE TITLES SET TIDSC60 = :name, TIDSC30 = :name30, TIORDER = :type "
                                                   "WHERE TITYPE = '15' AND TIID = :id"));
    rename.bind(QStringLiteral("name"), name);
    rename.bind(QStringLiteral("name30"), name.left(30));
    rename.bind(QStringLiteral("type"), type);
    rename.bind(QStringLiteral("id"), id);
    rename.execute();
    return id;
}

// Builds the column and marker lists from the map keys, so the keys are spliced into the SQL and
// must be column names. QVariantMap iterates in key order, which keeps both lists aligned.
void addLine(DbTransaction& transaction, int loan, const QVariantMap& columns)
{
    QStringList names{QStringLiteral("MTID")}, markers{QStringLiteral(":MTID")};
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        names << it.key();
        markers << QLatin1Char(':') + it.key();
    }
    DbStatement insert(transaction, QStringLiteral("INSERT INTO MORTGAGE_TERMS (%1) VALUES (%2)")
                                        .arg(names.join(QStringLiteral(", ")), markers.join(QStringLiteral(", "))));
    insert.bind(QStringLiteral("MTID"), loan);
    for (auto it = columns.begin(); it != columns.end(); ++it)
        insert.bind(it.key(), it.value());
    insert.execute();
}

// Rounds to whole cents, e.g. 123.456 becomes 123.46.
double cents(double amount)
{
    return std::round(amount * 100) / 100;
}

void recalculate(DbTransaction& transaction, int loan, int type)
{
    DbStatement run(transaction, QStringLiteral("EXECUTE PROCEDURE RECALCULATE_MORTGAGE(:id, 0, :type)"));
    run.bind(QStringLiteral("id"), loan);
    run.bind(QStringLiteral("type"), type);
    run.execute();
}

} // namespace

int FillDemoLoans(DbTransaction& transaction, const QDate& today)
{
    using namespace LoanCodes;
    // A car bought eighteen months ago, with a residual value paid at the end.
    const QDate bought = QDate(today.year(), today.month(), 1).addMonths(-18);
    const int car = newLoan(transaction, QStringLiteral("Car"), AutoLoan);
    addLine(transaction, car,
            {{QStringLiteral("MTLNTYPE"), int(FirstTerm)}, {QStringLiteral("MTDATE"), bought},
             {QStringLiteral("MTBALANCE"), 32000}, {QStringLiteral("MTBALANCEEND"), 9000},
             {QStringLiteral("MTPF"), int(Monthly)}, {QStringLiteral("MTCOMPOUNDED"), int(CompoundedMonthly)},
             {QStringLiteral("MTRATE"), 6.49}, {QStringLiteral("MTTERMY"), 4}, {QStringLiteral("MTTERMM"), 0},
             {QStringLiteral("MTAMY"), 4}, {QStringLiteral("MTAMM"), 0},
             {QStringLiteral("MTTOTALPAY"), cents(*LoanPaymentAmount(Monthly, CompoundedMonthly, 32000, 6.49, 4, 0, 9000))},
             {QStringLiteral("MTTAXINCL"), 0}, {QStringLiteral("MTACTIVE"), 1}});
    // Recalculation runs after all of the car's lines exist, so the generated schedule includes
    // them.
    recalculate(transaction, car, AutoLoan);
    // The mortgage started three years ago on the first of the month.
    const QDate start = QDate(today.year() - 3, today.month(), 1);
    const int home = newLoan(transaction, QStringLiteral("Home"), Mortgage);
    addLine(transaction, home,
            {{QStringLiteral("MTLNTYPE"), int(FirstTerm)}, {QStringLiteral("MTDATE"), start},
             {QStringLiteral("MTBALANCE"), 320000}, {QStringLiteral("MTPF"), int(Monthly)},
             {QStringLiteral("MTCOMPOUNDED"), int(CompoundedMonthly)}, {QStringLiteral("MTRATE"), 4.79},
             {QStringLiteral("MTTERMY"), 5}, {QStringLiteral("MTTERMM"), 0}, {QStringLiteral("MTAMY"), 25},
             {QStringLiteral("MTAMM"), 0},
             {QStringLiteral("MTTOTALPAY"), cents(*LoanPaymentAmount(Monthly, CompoundedMonthly, 320000, 4.79, 25, 0))},
             {QStringLiteral("MTTAXINCL"), 0}, {QStringLiteral("MTACTIVE"), 1}});
    // a bonus paid down last spring, in both schedules
    addLine(transaction, home,
            {{QStringLiteral("MTLNTYPE"), int(ExtraPayment)}, {QStringLiteral("MTDATE"), QDate(today.year() - 1, 4, 20)},
             {QStringLiteral("MTTOTALPAY"), 4000}, {QStringLiteral("MTACTIVE"), 1}});
    // the plan being weighed: 5,000 more every December for ten years
    for (int year = today.year(); year < today.year() + 10; ++year)
        addLine(transaction, home,
                {{QStringLiteral("MTLNTYPE"), int(ExtraPayment)}, {QStringLiteral("MTDATE"), QDate(year, 12, 1)},
                 {QStringLiteral("MTTOTALPAY"), 5000}, {QStringLiteral("MTACTIVE"), 0}});
    // A single recalculation after all eleven extra-payment lines covers them all.
    recalculate(transaction, home, Mortgage);

    // A fixed count, matching the two newLoan calls above.
    return 2;
}
