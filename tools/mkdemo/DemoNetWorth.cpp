/*
 * Adds three years of monthly actual transactions ending just before the earliest existing actual
 * month, then three net-worth lines with half-yearly values. It must run after those actual rows
 * exist, since the start month is derived from them. Categories are looked up by name or class
 * first, and one that is not found is posted as NULL. Varying amounts come from a fixed-seed
 * generator, so repeated runs give the same figures.
 */
#include "DemoNetWorth.h"

#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// Returns 0 when no C1 title has the name; post turns 0 into a NULL category.
int categoryNamed(DbTransaction& transaction, const char* name)
{
    DbStatement find(transaction, QStringLiteral("SELECT TIID FROM TITLES WHERE TITYPE = 'C1' AND TIDSC30 = :name"));
    find.bind(QStringLiteral("name"), QString::fromLatin1(name));
    auto cursor = find.open();
    return cursor->fetch() ? cursor->value(0).toInt() : 0;
}

int classCategory(DbTransaction& transaction, const char* cls)
{
    // Passes the class code to GETCAT1 and returns the first result column.
    DbStatement get(transaction, QStringLiteral("EXECUTE PROCEDURE GETCAT1(:cls)"));
    get.bind(QStringLiteral("cls"), QString::fromLatin1(cls));
    return get.execute().value(0).toInt();
}

// One actual row with one amount, or two (a transfer).
void post(DbTransaction& transaction, int type, const QDate& date, int category, const QString& column, double amount,
          const QString& other = QString())
{
    // A transfer repeats the :a marker for both columns, so both sides carry the same amount.
    const QString columns = other.isEmpty() ? column : column + QStringLiteral(", ") + other;
    const QString values = other.isEmpty() ? QStringLiteral(":a") : QStringLiteral(":a, :a");
    DbStatement insert(transaction, QStringLiteral("INSERT INTO TRANSACTIONS (TRST, TRTYPEID, TRDATE, TRCAT1, %1) "
                                                   "VALUES ('1', :type, :date, :cat, %2)")
                                        .arg(columns, values));
    insert.bind(QStringLiteral("type"), type);
    insert.bind(QStringLiteral("date"), date);
    insert.bind(QStringLiteral("cat"), category ? QVariant(category) : QVariant());
    insert.bind(QStringLiteral("a"), amount);
    insert.execute();
}

int addLine(DbTransaction& transaction, const char* kind, int order, const char* name)
{
    // RETURNING hands back the generated TIID, which the net-worth values later refer to.
    DbStatement insert(transaction, QStringLiteral("INSERT INTO TITLES (TITYPE, TIORDER, TIDSC30, TIDSC60) "
                                                   "VALUES (:kind, :ord, :name, :name) RETURNING TIID"));
    insert.bind(QStringLiteral("kind"), QString::fromLatin1(kind));
    insert.bind(QStringLiteral("ord"), order);
    insert.bind(QStringLiteral("name"), QString::fromLatin1(name));
    return insert.execute().value(0).toInt();
}

void value(DbTransaction& transaction, int id, const char* kind, const QDate& monthEnd, double amount)
{
    // Values are keyed only by the year and month of monthEnd; the day itself is not passed.
    DbStatement store(transaction, QStringLiteral("EXECUTE PROCEDURE UPDATE_NETWORTH(:id, :kind, NULL, :fy, :pn, :aa)"));
    store.bind(QStringLiteral("id"), id);
    store.bind(QStringLiteral("kind"), QString::fromLatin1(kind));
    store.bind(QStringLiteral("fy"), monthEnd.year());
    store.bind(QStringLiteral("pn"), monthEnd.month());
    store.bind(QStringLiteral("aa"), amount);
    store.execute();
}

} // namespace

int FillDemoNetWorth(DbTransaction& transaction, const QDate& today)
{
    enum Type { Income = 1, Expense = 2, Transfer = 4, Investment = 5, Savings = 6 };
    const QString checkingIn = QStringLiteral("TRDACC01DEBAA"), checkingOut = QStringLiteral("TRDACC01CREAA");
    const QString savingsIn = QStringLiteral("TRDACC02DEBAA"), cardCharge = QStringLiteral("TRCACC01CREAA");
    const QString cardPayment = QStringLiteral("TRCACC01DEBAA"), brokerageIn = QStringLiteral("TRIACC01DEBAA");
    const int salary = categoryNamed(transaction, "Salary");
    const int rent = categoryNamed(transaction, "Rent");
    const int groceries = categoryNamed(transaction, "Groceries");
    const int utilities = categoryNamed(transaction, "Utilities");
    const int dining = categoryNamed(transaction, "Dining Out");
    const int saving = classCategory(transaction, "6");
    const int investing = classCategory(transaction, "5");

    // the everyday history begins two years back; the longer past runs three years before it
    QDate begins;
    {
        DbStatement first(transaction, QStringLiteral("SELECT MIN(TRDATE) FROM TRANSACTIONS WHERE TRST = '1'"));
        auto cursor = first.open();
        // the openings stand on the day before the first everyday month
        begins = cursor->fetch() && !cursor->value(0).isNull() ? cursor->value(0).toDate().addDays(1) : today;
        begins = QDate(begins.year(), begins.month(), 1);
    }
    const QDate start = begins.addYears(-3);
    // Fixed seed: the same sequence of money() calls gives the same amounts every run.
    std::mt19937 random(20210101);
    const auto money = [&](double lo, double hi) {
        return std::round(std::uniform_real_distribution<double>(lo, hi)(random) * 100.0) / 100.0;
    };
    int rows = 0;
    for (QDate month = start; month < begins; month = month.addMonths(1)) {
        // This counts calendar years since start, so pay rises in January: with start in March,
        // the next January posts 3400 salary and 1400 rent.
        const int year = month.year() - start.year();
        post(transaction, Income, month, salary, checkingIn, 3300.0 + 100.0 * year);
        post(transaction, Expense, month, rent, checkingOut, 1350.0 + 50.0 * year);
        post(transaction, Expense, month.addDays(6), groceries, checkingOut, money(520, 640));
        post(transaction, Expense, month.addDays(11), utilities, checkingOut, money(130, 190));
        const double eatingOut = money(90, 190);
        post(transaction, Expense, month.addDays(14), dining, cardCharge, eatingOut);
        // The card payment uses the same amount charged ten days earlier, so each month's charge
        // is cleared by its payment.
        post(transaction, Transfer, month.addDays(24), 990, checkingOut, eatingOut, cardPayment);
        post(transaction, Savings, month.addDays(4), saving, checkingOut, 300.0, savingsIn);
        post(transaction, Investment, month.addDays(9), investing, checkingOut, 250.0, brokerageIn);
        // Eight posts per month over 36 months give 288 rows.
        rows += 8;
    }

    // what the household owns and owes beyond its accounts, valued at quarter ends
    const int home = addLine(transaction, "17", 1, "Family Home");
    const int car = addLine(transaction, "17", 2, "Car");
    const int family = addLine(transaction, "27", 1, "Loan from Parents");
    // every half year, from the first June end of the longer past to the next quarter
    const auto monthEnd = [](const QDate& d) { return QDate(d.year(), d.month(), d.daysInMonth()); };
    int step = 0;
    // end.addDays(1).addMonths(5), then the month end, steps half a year: June 30 goes to July 1,
    // then December 1, then December 31. Values continue while the end is at most three months
    // past today.
    for (QDate end(start.year(), 6, 30); end <= today.addMonths(3); end = monthEnd(end.addDays(1).addMonths(5)), ++step) {
        // The home grows 1.5% per half year, rounded to hundreds: step 1 gives 289,275, written as
        // 289,300.
        value(transaction, home, "17", end, std::round(285000.0 * std::pow(1.015, step) / 100.0) * 100.0);
        // On even steps, the June ends, the car loses 12% per year (step 2: 18,480 becomes
        // 18,500), and the private loan drops 1,500 a year, held at 0 from the eighth year on.
        if (step % 2 == 0) {
            value(transaction, car, "17", end, std::round(21000.0 * std::pow(0.88, step / 2) / 100.0) * 100.0);
            value(transaction, family, "27", end, std::max(0.0, 12000.0 - 1500.0 * (step / 2)));
        }
    }
    // Counts only transactions; the net-worth values are not included.
    return rows;
}
