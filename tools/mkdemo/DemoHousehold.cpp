/*
 * Fills a new database with a sample household in one transaction: it first replaces the starter
 * categories, places and purposes with its own and creates five accounts in three groups, then
 * walks day by day through two years up to today posting actual rows, and ends with a few
 * scheduled rows dated after today. Writer turns each posting into one INSERT on the TRANSACTIONS
 * table, picking the amount columns from the account kind and slot, and counts the actual rows.
 * Random amounts and choices come from a generator with a fixed seed, so the same today gives the
 * same data. fill returns the number of actual rows written.
 */
#include "DemoHousehold.h"

#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"

#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace {

// Transaction types of the shipped list.
enum Type { Income = 1, Expense = 2, Transfer = 4, Investment = 5, Savings = 6, InitialBalance = 9 };

// Budget categories: key, class ("1" income, "2" expense), name, weekly subtotals, monthly goal.
struct BudgetCategory
{
    // weekly is written to TIDEP and goal to TIAA of the category's TITLES row; the rows of class
    // 6 and 5 are the categories that savings and investments book to.
    int id;
    const char* cls;
    const char* name;
    int weekly;
    double goal;
};
const BudgetCategory budget[] = {
    {1, "1", "Salary", 0, 4300},          {2, "1", "Interest", 0, 15},
    {10, "2", "Rent", 0, 1450},           {11, "2", "Groceries", 1, 600},
    {12, "2", "Dining Out", 1, 180},      {13, "2", "Utilities", 0, 160},
    {14, "2", "Transportation", 0, 220},  {15, "2", "Phone & Internet", 0, 95},
    {16, "2", "Entertainment", 0, 80},    {17, "2", "Health", 0, 60},
    {18, "2", "Clothing", 0, 70},         {19, "2", "Insurance", 0, 120},
    {30, "6", "Emergency Fund", 0, 300},  {31, "5", "Retirement Plan", 0, 250},
};
// Names for the ids in budget; Groceries to Insure count up from Rent, so they are 11 to 19 in the
// table's order.
enum Budget { Salary = 1, Interest = 2, Rent = 10, Groceries, Dining, Utilities, Transport, Phone, Fun, Health, Clothing, Insure,
              EmergencyFund = 30, RetirementPlan = 31 };
constexpr int TransferCategory = 990;
constexpr int InitialBalanceCategory = 1001;

// Places (first custom list) and purposes (second custom list).
const char* const places[] = {"Northwind Payroll", "Maple Street Rentals", "Green Grocer", "Trader Jo's Market",
                              "Corner Bakery",     "City Power & Light",   "Shell Station",  "Metro Transit",
                              "Lumen Mobile",      "Cinema Paradiso",      "Pharmacy Plus",  "Outfitters",
                              "Safe Harbor Insurance", "First Community Bank", "Bistro 21",  "Noodle House"};
// Numbered from 1 in the order of places, matching the ids addItems gives that list.
enum Place { Payroll = 1, Landlord, GreenGrocer, TraderJos, Bakery, Power, ShellStation, Transit, Mobile, Cinema,
             Pharmacy, Outfitters, InsuranceCo, Bank, Bistro, Noodles };
const char* const purposes[] = {"Household", "Personal", "Car", "Family", "Work"};
// Numbered from 1 in the order of purposes, for the same reason as Place.
enum Purpose { Household = 1, Personal, Car, Family, Work };

// Slots in the order the accounts are created.
constexpr int Checking = 1, SavingsAccount = 2, Cash = 3; // bank and cash
constexpr int Visa = 1;                                   // credit card
constexpr int Brokerage = 1;                              // investment

// Builds an amount column name from the kind letter, the slot padded to two digits and the side:
// column('D', 2, true) gives "TRDACC02DEBAA".
QString column(char kind, int slot, bool debit)
{
    return QStringLiteral("TR%1ACC%2%3")
        .arg(QLatin1Char(kind))
        .arg(slot, 2, 10, QLatin1Char('0'))
        .arg(debit ? QStringLiteral("DEBAA") : QStringLiteral("CREAA"));
}

// One amount and the column it is written to.
struct Amount
{
    QString column;
    double value;
};

class Writer
{
public:
    explicit Writer(DbTransaction& transaction) : transaction_(transaction) {}

    // One row with one or two amounts (a transfer has both sides).
    void post(const QString& state, int type, const QDate& date, int category, int place, int purpose,
              std::vector<Amount> amounts, const QString& comment = QString())
    {
        // A single amount is copied so amounts[1] always exists; when both columns are the same,
        // the statement names that column once and has no :a2.
        if (amounts.size() == 1)
            amounts.push_back(amounts.front());
        // With two different columns the placeholders become ", <second column>" and ", :a2"; with
        // one column both stay empty.
        DbStatement insert(transaction_, QStringLiteral("INSERT INTO TRANSACTIONS (TRST, TRTYPEID, TRDATE, TRCAT1, TRCAT2, "
                                                        "TRCAT3, TRRMK, %1%2) VALUES (:st, :type, :date, :cat1, :cat2, "
                                                        ":cat3, :rmk, :a1%3)")
                                             .arg(amounts[0].column,
                                                  amounts[1].column == amounts[0].column ? QString() : QStringLiteral(", ") + amounts[1].column,
                                                  amounts[1].column == amounts[0].column ? QString() : QStringLiteral(", :a2")));
        insert.bind(QStringLiteral("st"), state);
        insert.bind(QStringLiteral("type"), type);
        insert.bind(QStringLiteral("date"), date);
        insert.bind(QStringLiteral("cat1"), category);
        // A place or purpose of 0 is written as null, as is an empty comment.
        insert.bind(QStringLiteral("cat2"), place ? QVariant(place) : QVariant());
        insert.bind(QStringLiteral("cat3"), purpose ? QVariant(purpose) : QVariant());
        insert.bind(QStringLiteral("rmk"), comment.isEmpty() ? QVariant() : QVariant(comment));
        insert.bind(QStringLiteral("a1"), amounts[0].value);
        // :a2 only exists when a second, different column was added to the statement.
        if (insert.hasParameter(QStringLiteral("a2")))
            insert.bind(QStringLiteral("a2"), amounts[1].value);
        insert.execute();
        // Only rows in state "1" are counted; scheduled rows are written but not counted.
        if (state == QLatin1String("1"))
            ++actual_;
    }

    int actual() const { return actual_; }

private:
    DbTransaction& transaction_;
    int actual_ = 0;
};

// Must run before any posting, since the postings refer to the ids of the categories, places,
// purposes and accounts created here.
void addReferenceData(DbTransaction& transaction)
{
    // The sample household brings its own categories, places and purposes in place of the
    // starter set of a new database (nothing refers to those yet).
    DbStatement(transaction, QStringLiteral("DELETE FROM TITLES WHERE TITYPE IN ('C1', 'C2', 'C3') AND TISYS = 0"))
        .execute();
    // The demo always offers the account-group selector, so its accounts belong to groups: the
    // first (the one selected by default) holds every account.
    DbStatement account(transaction, QStringLiteral(
        "INSERT INTO ACCOUNTS (ACID, ACNAME, ACTYPE, ACBALANCE, ACBALANCEDATE, ACCURR, ACENABLED, "
        "ACGROUP1, ACGROUP2, ACGROUP3, ACGROUP4, ACGROUP5) "
        "VALUES (GEN_ID(GEN_ACID, 1), :name, :kind, 0, :since, "
        "(SELECT PADATA FROM PARAMS WHERE PANAME = 'DefaultCurrency'), 1, 1, :everyday, :saving, 0, 0)"));
    struct DemoAccount
    {
        const char* kind;
        const char* name;
        bool everyday;
    };
    // The order matters: Checking, Savings and Cash become slots 1 to 3 of kind "1", and Visa and
    // Brokerage are slot 1 of their kinds, as the slot constants above expect.
    const DemoAccount accounts[] = {{"1", "Checking", true},  {"1", "Savings", false}, {"1", "Cash", true},
                                    {"2", "Visa Card", true}, {"3", "Brokerage", false}};
    for (const DemoAccount& a : accounts) {
        account.bind(QStringLiteral("name"), QString::fromLatin1(a.name));
        account.bind(QStringLiteral("kind"), QString::fromLatin1(a.kind));
        account.bind(QStringLiteral("since"), QVariant());
        account.bind(QStringLiteral("everyday"), a.everyday ? 1 : 0);
        account.bind(QStringLiteral("saving"), a.everyday ? 0 : 1);
        account.execute();
    }
    // Names the first three account groups, picked by their TIORDER.
    DbStatement group(transaction, QStringLiteral("UPDATE TITLES SET TIDSC30 = :name WHERE TITYPE = 'AG' AND TIORDER = :n"));
    const char* const groupNames[] = {"All Accounts", "Everyday", "Savings & Investing"};
    for (int n = 1; n <= 3; ++n) {
        group.bind(QStringLiteral("name"), QString::fromLatin1(groupNames[n - 1]));
        group.bind(QStringLiteral("n"), n);
        group.execute();
    }

    // Each category keeps its table id as both its TIID and its TIORDER.
    DbStatement category(transaction, QStringLiteral(
        "INSERT INTO TITLES (TIID, TITYPE, TICID, TIORDER, TIDSC30, TISYS, TIDEL, TIDEP, TIAA, TITRUNCATE) "
        "VALUES (:id, 'C1', :cls, :id, :name, 0, 0, :weekly, :goal, 1)"));
    for (const BudgetCategory& c : budget) {
        category.bind(QStringLiteral("id"), c.id);
        category.bind(QStringLiteral("cls"), QString::fromLatin1(c.cls));
        category.bind(QStringLiteral("name"), QString::fromLatin1(c.name));
        category.bind(QStringLiteral("weekly"), c.weekly);
        category.bind(QStringLiteral("goal"), c.goal);
        category.execute();
    }

    DbStatement item(transaction, QStringLiteral(
        "INSERT INTO TITLES (TIID, TITYPE, TICID, TIORDER, TIDSC30, TISYS, TIDEL, TITRUNCATE) "
        "VALUES (:id, :type, 'X', 1, :name, 0, 0, 0)"));
    // Numbers each list from 1, so the ids match the Place and Purpose enums.
    const auto addItems = [&](const QString& type, const auto& names) {
        int id = 0;
        for (const char* name : names) {
            item.bind(QStringLiteral("id"), ++id);
            item.bind(QStringLiteral("type"), type);
            item.bind(QStringLiteral("name"), QString::fromLatin1(name));
            item.execute();
        }
    };
    addItems(QStringLiteral("C2"), places);
    addItems(QStringLiteral("C3"), purposes);
}

} // namespace

int DemoHousehold::fill(DbTransaction& transaction) const
{
    addReferenceData(transaction);
    Writer out(transaction);
    // Savings and investments book to the household's own planned categories of those classes.
    const int savingsCategory = EmergencyFund;
    const int investmentCategory = RetirementPlan;
    // The fixed seed makes the whole sequence repeatable; adding, removing or reordering a random
    // draw anywhere below shifts every value that follows it.
    std::mt19937 random(20240601);
    const auto money = [&](double lo, double hi) {
        // Draws a real number between lo and hi and rounds it to cents: a draw of 87.436 becomes
        // 8743.6, rounds to 8744, and gives 87.44.
        return std::round(std::uniform_real_distribution<double>(lo, hi)(random) * 100.0) / 100.0;
    };
    // True for percent out of every 100 draws on average, since the draw runs from 1 to 100.
    const auto chance = [&](int percent) { return std::uniform_int_distribution<int>(1, 100)(random) <= percent; };
    const QString actual = QStringLiteral("1");

    // Two years of history, starting on the first of a month, so that the dashboards compare a
    // whole year with the one before.
    const QDate first = QDate(today_.year(), today_.month(), 1).addMonths(-24);
    // The opening balances are dated the day before the history starts, so they come before every
    // other row.
    const QDate dayBefore = first.addDays(-1);
    out.post(actual, InitialBalance, dayBefore, InitialBalanceCategory, Bank, 0, {{column('D', Checking, true), 3250.00}},
             QStringLiteral("Opening balance"));
    out.post(actual, InitialBalance, dayBefore, InitialBalanceCategory, Bank, 0, {{column('D', SavingsAccount, true), 8000.00}},
             QStringLiteral("Opening balance"));
    out.post(actual, InitialBalance, dayBefore, InitialBalanceCategory, 0, 0, {{column('D', Cash, true), 140.00}},
             QStringLiteral("Opening balance"));
    out.post(actual, InitialBalance, dayBefore, InitialBalanceCategory, 0, 0, {{column('I', Brokerage, true), 15000.00}},
             QStringLiteral("Opening balance"));

    // Pay day every other Friday from the first Friday on.
    QDate payDay = first;
    // The first pay day is the first Friday on or after the first day.
    while (payDay.dayOfWeek() != Qt::Friday)
        payDay = payDay.addDays(1);

    // Includes today itself; each day's rules below are checked independently, so one day can get
    // several rows.
    for (QDate day = first; day <= today_; day = day.addDays(1)) {
        const int weekday = day.dayOfWeek();
        if (day == payDay) {
            out.post(actual, Income, day, Salary, Payroll, Work, {{column('D', Checking, true), 2150.00}}, QStringLiteral("Pay cheque"));
            // After each pay day the next one is two weeks later, so once the loop ends payDay
            // already lies after today.
            payDay = payDay.addDays(14);
        }
        if (day.day() == 1)
            out.post(actual, Expense, day, Rent, Landlord, Household, {{column('D', Checking, false), 1450.00}});
        if (day.day() == 5) {
            out.post(actual, Savings, day, savingsCategory, Bank, 0, {{column('D', Checking, false), 300.00}, {column('D', SavingsAccount, true), 300.00}},
                     QStringLiteral("Monthly saving"));
            out.post(actual, Investment, day, investmentCategory, Bank, 0, {{column('D', Checking, false), 250.00}, {column('I', Brokerage, true), 250.00}});
        }
        if (day.day() == 12)
            out.post(actual, Expense, day, Utilities, Power, Household, {{column('D', Checking, false), money(85, 190)}});
        if (day.day() == 15)
            out.post(actual, Expense, day, Phone, Mobile, Personal, {{column('C', Visa, false), 89.99}});
        if (day.day() == 20) {
            const double statement = money(650, 1100);
            out.post(actual, Transfer, day, TransferCategory, Bank, 0, {{column('D', Checking, false), statement}, {column('C', Visa, true), statement}},
                     QStringLiteral("Card statement"));
        }
        if (day.day() == 28)
            out.post(actual, Income, day, Interest, Bank, 0, {{column('D', SavingsAccount, true), money(8, 14)}});
        // Insurance is due on the 3rd of months 1, 4, 7 and 10, where month % 3 is 1.
        if (day.day() == 3 && day.month() % 3 == 1)
            out.post(actual, Expense, day, Insure, InsuranceCo, Car, {{column('D', Checking, false), 345.00}});
        if (weekday == Qt::Saturday || weekday == Qt::Tuesday)
            out.post(actual, Expense, day, Groceries, weekday == Qt::Saturday ? GreenGrocer : TraderJos, Household,
                     {{column(chance(70) ? 'C' : 'D', chance(70) ? Visa : Checking, false), money(35, 140)}});
        // The Wednesday chance is drawn only on Wednesdays, because the Friday test short-circuits
        // it on other days.
        if (weekday == Qt::Friday || (weekday == Qt::Wednesday && chance(40)))
            out.post(actual, Expense, day, Dining, chance(50) ? Bistro : Noodles, chance(70) ? Family : Personal,
                     {{column('C', Visa, false), money(18, 85)}});
        if (weekday == Qt::Monday && chance(60))
            out.post(actual, Expense, day, Transport, ShellStation, Car, {{column('C', Visa, false), money(40, 70)}});
        if (weekday == Qt::Thursday && chance(35))
            out.post(actual, Expense, day, Transport, Transit, Work, {{column('D', Cash, false), 2.75 * 10}}, QStringLiteral("Ten rides"));
        if (weekday == Qt::Sunday && chance(45))
            out.post(actual, Expense, day, Groceries, Bakery, Household, {{column('D', Cash, false), money(6, 22)}});
        if (weekday == Qt::Saturday && chance(25))
            out.post(actual, Expense, day, Fun, Cinema, Family, {{column('C', Visa, false), money(24, 60)}});
        if (day.day() == 9 && chance(60))
            out.post(actual, Expense, day, Health, Pharmacy, Personal, {{column('C', Visa, false), money(12, 75)}});
        if (day.day() == 22 && chance(50))
            out.post(actual, Expense, day, Clothing, Outfitters, Personal, {{column('C', Visa, false), money(30, 160)}});
        if (day.day() == 16) {
            out.post(actual, Transfer, day, TransferCategory, Bank, 0, {{column('D', Checking, false), 100.00}, {column('D', Cash, true), 100.00}},
                     QStringLiteral("ATM withdrawal"));
        }
    }

    // Recurring bills and pay cheques (the schedule letter is the recurrence): the forecast
    // continues the history from tomorrow on.
    const auto nextMonthly = [&](int dayOfMonth) {
        QDate date(today_.year(), today_.month(), 1);
        if (today_.day() >= dayOfMonth)
            date = date.addMonths(1);
        return date.addDays(dayOfMonth - 1);
    };
    // Scheduled rows take a schedule letter as their state instead of "1"; this one starts at the
    // next pay day after today.
    out.post(QStringLiteral("B"), Income, payDay > today_ ? payDay : payDay.addDays(14), Salary, Payroll, Work,
             {{column('D', Checking, true), 2150.00}}, QStringLiteral("Pay cheque"));
    out.post(QStringLiteral("D"), Expense, nextMonthly(1), Rent, Landlord, Household, {{column('D', Checking, false), 1450.00}});
    out.post(QStringLiteral("D"), Savings, nextMonthly(5), savingsCategory, Bank, 0,
             {{column('D', Checking, false), 300.00}, {column('D', SavingsAccount, true), 300.00}}, QStringLiteral("Monthly saving"));
    out.post(QStringLiteral("D"), Expense, nextMonthly(15), Phone, Mobile, Personal, {{column('C', Visa, false), 89.99}});
    out.post(QStringLiteral("D"), Expense, nextMonthly(12), Utilities, Power, Household, {{column('D', Checking, false), 140.00}});
    // Adds days up to the next Saturday strictly after today: from a Wednesday 6 - 3 = 3, from a
    // Saturday 0 + 7, from a Sunday -1 + 7 = 6.
    out.post(QStringLiteral("A"), Expense, today_.addDays(Qt::Saturday - today_.dayOfWeek() + (today_.dayOfWeek() >= Qt::Saturday ? 7 : 0)),
             Groceries, GreenGrocer, Household, {{column('C', Visa, false), 95.00}}, QStringLiteral("Weekly shop"));
    // The count of actual rows only; the scheduled rows above are not included.
    return out.actual();
}
