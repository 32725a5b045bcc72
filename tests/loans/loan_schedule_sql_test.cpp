// The loan procedures on the real database: the schedules they write are checked against an
// annuity and a payment loop computed here, independently of the program's own code.
#include "DatabaseFixture.h"
#include "NamedCase.h"
#include "loans/LoanPayment.h"

#include <QDate>
#include <cmath>

namespace {

// ---- the reference: written out here from the textbook definitions --------------------------

qint64 cents(double amount)
{
    return std::llround(amount * 100);
}

double round2(double amount)
{
    return std::round(amount * 100) / 100;
}

// Interest rate of one period: a yearly rate in percent spread over the payments of a year;
// bi-weekly payments with monthly or annual compounding take the equivalent rate.
double periodRate(int frequency, int compounding, double percent)
{
    const double r = percent / 100;
    if (frequency == 1)
        return r / 12;
    if (frequency == 2)
        return compounding == 2 ? r / 26 : compounding == 3 ? std::pow(1 + r, 1.0 / 26) - 1 : std::pow(1 + r / 12, 12.0 / 26) - 1;
    if (frequency == 3)
        return r / 52;
    return r / 24;
}

// Closed-form annuity leaving `residual` after n periods.
double annuity(double principal, double rate, int n, double residual = 0)
{
    if (rate == 0)
        return (principal - residual) / n;
    const double growth = std::pow(1 + rate, n);
    return (principal * growth - residual) * rate / (growth - 1);
}

QDate paymentDate(int frequency, const QDate& start, int k)
{
    switch (frequency) {
    case 2: return start.addDays(14 * k);
    case 3: return start.addDays(7 * k);
    case 4: return start.addMonths(k / 2).addDays(k % 2 ? 15 : 0);
    default: return start.addMonths(k);
    }
}

struct Payment
{
    QDate date;
    qint64 interest = 0;
    qint64 principal = 0;
    qint64 balance = 0;
};

struct Extra
{
    QDate date;
    double amount;
};

// One term paid down period by period: interest rounded to cents, the payment's rest to the
// principal (with the extra payments due by then), the last period taking what is left.
std::vector<Payment> referenceSchedule(double principal, double rate, int n, double payment, int frequency,
                                       const QDate& start, const std::vector<Extra>& extras = {},
                                       QDate stopAfter = {})
{
    std::vector<Payment> out;
    qint64 balance = cents(principal);
    QDate previous;
    for (int k = 1; k <= n && balance > 0; ++k) {
        const QDate date = paymentDate(frequency, start, k);
        if (stopAfter.isValid() && date > stopAfter)
            break;
        qint64 extra = 0;
        for (const Extra& e : extras)
            if (e.date <= date && (!previous.isValid() || e.date > previous))
                extra += cents(e.amount);
        const qint64 interest = cents(round2(balance / 100.0 * rate));
        qint64 paid = cents(payment) - interest + extra;
        if (k == n || paid >= balance)
            paid = balance;
        balance -= paid;
        out.push_back({date, interest, paid, balance});
        previous = date;
    }
    return out;
}

// ---- the fixture -----------------------------------------------------------------------------

class LoanSql : public DatabaseFixture
{
protected:
    int newLoan(int type = 1)
    {
        const int id = exec("EXECUTE PROCEDURE INSERT_MORTGAGE").value(0).toInt();
        exec("UPDATE TITLES SET TIORDER = :t WHERE TITYPE = '15' AND TIID = :id", {{"t", type}, {"id", id}});
        return id;
    }
    int line(int loan, const QVariantMap& columns)
    {
        QVariantMap all = columns;
        all["MTID"] = loan;
        return insert("MORTGAGE_TERMS", all, "MTLNID").toInt();
    }
    void recalculate(int loan, int scenario = 0, int type = 1)
    {
        exec("EXECUTE PROCEDURE RECALCULATE_MORTGAGE(:id, :sc, :t)", {{"id", loan}, {"sc", scenario}, {"t", type}});
    }
    std::vector<Payment> stored(int loan, int scenario)
    {
        std::vector<Payment> out;
        for (const QVariantList& r : rows("SELECT MPDATE, MPINTPAY, MPPRIPAY, MPBALANCE, MPPN, MPFY, MPYPN "
                                          "FROM MORTGAGE_PAYMENTS WHERE MPID = :id AND MPSC = :sc AND MPPN > 0 "
                                          "ORDER BY MPPN",
                                          {{"id", loan}, {"sc", scenario}})) {
            const QDate date = r[0].toDate();
            // numbering and year/month columns follow the rows
            EXPECT_EQ(r[4].toInt(), int(out.size()) + 1);
            EXPECT_EQ(r[5].toInt(), date.year());
            EXPECT_EQ(r[6].toInt(), date.month());
            out.push_back({date, cents(r[1].toDouble()), cents(r[2].toDouble()), cents(r[3].toDouble())});
        }
        return out;
    }
    QVariantList firstRow(const QString& sql, const QVariantMap& params)
    {
        const std::vector<QVariantList> all = rows(sql, params);
        return all.empty() ? QVariantList() : all.front();
    }
    static qint64 interestOf(const std::vector<Payment>& rows)
    {
        qint64 sum = 0;
        for (const Payment& p : rows)
            sum += p.interest;
        return sum;
    }
};

void expectSameRows(const std::vector<Payment>& actual, const std::vector<Payment>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "payment " << i + 1);
        EXPECT_EQ(actual[i].date, expected[i].date);
        EXPECT_EQ(actual[i].interest, expected[i].interest);
        EXPECT_EQ(actual[i].principal, expected[i].principal);
        EXPECT_EQ(actual[i].balance, expected[i].balance);
    }
}

// ---- one term of each kind -------------------------------------------------------------------

struct TermCase : NamedCase
{
    int loanType;
    int frequency;
    int compounding;
    double amount;
    double residual;
    double rate;
    int years;
    int months;
    int periods; // payments a year times the years, counted here
};

class LoanTermSchedule : public LoanSql, public testing::WithParamInterface<TermCase>
{
};

TEST_P(LoanTermSchedule, MatchesTheAnnuityAndEndsAtZero)
{
    const TermCase& c = GetParam();
    const QDate start(2024, 1, 15);
    const double rate = periodRate(c.frequency, c.compounding, c.rate);
    const double expectedPayment = annuity(c.amount, rate, c.periods, c.residual);

    // the program suggests the closed-form payment; the line stores it in cents
    const std::optional<double> suggested =
        LoanPaymentAmount(c.frequency, c.compounding, c.amount, c.rate, c.years, c.months, c.residual);
    ASSERT_TRUE(suggested.has_value());
    EXPECT_NEAR(*suggested, expectedPayment, 1e-6);
    const double payment = round2(*suggested);

    const int loan = newLoan(c.loanType);
    line(loan, {{"MTLNTYPE", 1}, {"MTDATE", start}, {"MTBALANCE", c.amount}, {"MTBALANCEEND", c.residual},
                {"MTPF", c.frequency}, {"MTCOMPOUNDED", c.compounding}, {"MTRATE", c.rate}, {"MTTERMY", c.years},
                {"MTTERMM", c.months}, {"MTAMY", c.years}, {"MTAMM", c.months}, {"MTTOTALPAY", payment}});
    recalculate(loan, 0, c.loanType);

    const std::vector<Payment> rows = stored(loan, 1);
    expectSameRows(rows, referenceSchedule(c.amount, rate, c.periods, payment, c.frequency, start));
    ASSERT_EQ(int(rows.size()), c.periods);
    EXPECT_EQ(rows.back().balance, 0);
    qint64 principal = 0;
    for (const Payment& p : rows)
        principal += p.principal;
    EXPECT_EQ(principal, cents(c.amount));
    // The last payment is the regular one give or take the rounding, plus any residual value.
    const Payment& last = rows.back();
    EXPECT_NEAR((last.interest + last.principal) / 100.0, payment + c.residual, 0.01 * c.periods);
    // with no other line, the alternative is the same schedule
    expectSameRows(stored(loan, 2), rows);
}

INSTANTIATE_TEST_SUITE_P(
    Terms, LoanTermSchedule,
    testing::Values(TermCase{{"Monthly25Years"}, 1, 1, 1, 300000, 0, 5, 25, 0, 300},
                    TermCase{{"BiWeeklyCompoundedMonthly"}, 1, 2, 1, 250000, 0, 4.5, 25, 0, 650},
                    TermCase{{"BiWeeklyCompoundedBiWeekly"}, 1, 2, 2, 250000, 0, 4.5, 25, 0, 650},
                    TermCase{{"BiWeeklyCompoundedAnnually"}, 1, 2, 3, 250000, 0, 4.5, 25, 0, 650},
                    TermCase{{"Weekly10Years6Months"}, 4, 3, 1, 40000, 0, 7.25, 10, 6, 546},
                    TermCase{{"SemiMonthly24AYear"}, 3, 4, 1, 30000, 0, 5.5, 10, 0, 240},
                    TermCase{{"SemiMonthlyOneMonth"}, 4, 4, 1, 1000, 0, 12, 0, 1, 2},
                    TermCase{{"AutoLoanWithResidual"}, 2, 1, 1, 35000, 12000, 6.9, 5, 0, 60},
                    TermCase{{"ZeroRate"}, 3, 1, 1, 12000, 0, 0, 2, 0, 24}),
    CaseName());

TEST(LoanPaymentAmount, MonthlyMortgageOfTheUsualExample)
{
    // 300,000 over 25 years at 5 %: the payment every mortgage table lists
    EXPECT_NEAR(*LoanPaymentAmount(1, 1, 300000, 5, 25, 0), 1753.77, 0.005);
    // the monthly rate is not affected by the compounding choice
    EXPECT_NEAR(*LoanPaymentAmount(1, 3, 300000, 5, 25, 0), 1753.77, 0.005);
}

TEST(LoanPaymentAmount, NoPeriodOrNoFrequencyGivesNoPaymentAndAReason)
{
    for (int frequency : {1, 2, 3, 4}) {
        QString why;
        EXPECT_FALSE(LoanPaymentAmount(frequency, 1, 1000, 5, 0, 0, 0, &why).has_value()) << frequency;
        EXPECT_TRUE(why.contains("shorter than one payment period")) << why.toStdString();
    }
    QString why;
    EXPECT_FALSE(LoanPaymentAmount(0, 1, 1000, 5, 1, 0, 0, &why).has_value());
    EXPECT_TRUE(why.contains("frequency"));
}

TEST(LoanPeriods, WeeksAndFortnightsRoundHalfToEven)
{
    // 30 days a month: 7 months bi-weekly = 15 periods; 7 weeks of half months: ties go to even
    EXPECT_EQ(LoanPeriods(2, 0, 7), 15);
    EXPECT_EQ(LoanPeriods(3, 0, 7), 30);
    EXPECT_EQ(LoanPeriods(4, 0, 1), 2);
    EXPECT_EQ(RoundHalfEven(0.5), 0);
    EXPECT_EQ(RoundHalfEven(1.5), 2);
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(2.51), 3);
}

// ---- lines that change the schedule -----------------------------------------------------------

TEST_F(LoanSql, ATermWithNoPeriodStoresNoPayment)
{
    const int loan = newLoan();
    line(loan, {{"MTLNTYPE", 1}, {"MTDATE", QDate(2024, 1, 1)}, {"MTBALANCE", 1000}, {"MTPF", 4}, {"MTRATE", 5},
                {"MTTERMY", 0}, {"MTTERMM", 0}, {"MTAMY", 0}, {"MTAMM", 0}});
    recalculate(loan);
    EXPECT_EQ(value("SELECT COUNT(*) FROM MORTGAGE_PAYMENTS WHERE MPID = :id AND MPPN > 0", {{"id", loan}}).toInt(), 0);
    // the summary says nothing rather than something wrong
    EXPECT_TRUE(value("SELECT MPDATE FROM MORTGAGE_PAYMENTS WHERE MPID = :id AND MPSC = 1 AND MPPN = -1",
                      {{"id", loan}})
                    .isNull());
}

TEST_F(LoanSql, AnExtraPaymentShortensTheSchedule)
{
    const QDate start(2022, 3, 1);
    const double rate = periodRate(1, 1, 6);
    const double payment = round2(annuity(100000, rate, 120));
    const int loan = newLoan();
    line(loan, {{"MTLNTYPE", 1}, {"MTDATE", start}, {"MTBALANCE", 100000}, {"MTPF", 1}, {"MTCOMPOUNDED", 1},
                {"MTRATE", 6}, {"MTTERMY", 10}, {"MTAMY", 10}, {"MTTOTALPAY", payment}});
    // between two payment dates: it goes with the next payment
    line(loan, {{"MTLNTYPE", 2}, {"MTDATE", QDate(2023, 2, 20)}, {"MTTOTALPAY", 15000}});
    recalculate(loan);

    const std::vector<Payment> rows = stored(loan, 1);
    expectSameRows(rows, referenceSchedule(100000, rate, 120, payment, 1, start, {{QDate(2023, 2, 20), 15000}}));
    EXPECT_LT(rows.size(), 120u);
    EXPECT_EQ(rows.back().balance, 0);
    // the payment of 2023-03-01 carries the extra 15,000
    EXPECT_EQ(rows[11].date, QDate(2023, 3, 1));
    EXPECT_EQ(rows[11].principal, cents(payment) - rows[11].interest + 1500000);
}

TEST_F(LoanSql, TheAlternativeDiffersByAnInactiveExtraPaymentEachYear)
{
    const QDate start(2024, 1, 1);
    const double rate = periodRate(1, 1, 5);
    const double payment = round2(annuity(200000, rate, 240));
    const int loan = newLoan();
    line(loan, {{"MTLNTYPE", 1}, {"MTDATE", start}, {"MTBALANCE", 200000}, {"MTPF", 1}, {"MTCOMPOUNDED", 1},
                {"MTRATE", 5}, {"MTTERMY", 20}, {"MTAMY", 20}, {"MTTOTALPAY", payment}});
    std::vector<Extra> extras;
    for (int year = 2024; year < 2044; ++year) {
        extras.push_back({QDate(year, 12, 1), 2000});
        line(loan, {{"MTLNTYPE", 2}, {"MTDATE", QDate(year, 12, 1)}, {"MTTOTALPAY", 2000}, {"MTACTIVE", 0}});
    }
    recalculate(loan);

    const std::vector<Payment> main = stored(loan, 1);
    const std::vector<Payment> alternative = stored(loan, 2);
    expectSameRows(main, referenceSchedule(200000, rate, 240, payment, 1, start));
    expectSameRows(alternative, referenceSchedule(200000, rate, 240, payment, 1, start, extras));
    EXPECT_EQ(main.size(), 240u);
    EXPECT_LT(alternative.size(), 210u);
    const qint64 saved = interestOf(main) - interestOf(alternative);
    EXPECT_GT(saved, 0);

    // the summary's payoff dates are the last payments of each
    EXPECT_EQ(value("SELECT MPDATE FROM MORTGAGE_PAYMENTS WHERE MPID = :id AND MPSC = 1 AND MPPN = -1", {{"id", loan}})
                  .toDate(),
              main.back().date);
    EXPECT_EQ(value("SELECT MPDATE FROM MORTGAGE_PAYMENTS WHERE MPID = :id AND MPSC = 2 AND MPPN = -1", {{"id", loan}})
                  .toDate(),
              alternative.back().date);

    // recalculating one scenario leaves the other's rows alone
    exec("UPDATE MORTGAGE_TERMS SET MTACTIVE = 1 WHERE MTID = :id AND MTLNTYPE = 2", {{"id", loan}});
    recalculate(loan, 2);
    expectSameRows(stored(loan, 1), main);
    recalculate(loan, 1);
    expectSameRows(stored(loan, 1), alternative);
}

TEST_F(LoanSql, AnInactiveFirstTermIsTheAlternativesTerm)
{
    const QDate start(2024, 6, 1);
    const int loan = newLoan();
    line(loan, {{"MTLNTYPE", 1}, {"MTDATE", start}, {"MTBALANCE", 50000}, {"MTPF", 1}, {"MTRATE", 6}, {"MTAMY", 5}});
    line(loan, {{"MTLNTYPE", 1}, {"MTDATE", start}, {"MTBALANCE", 50000}, {"MTPF", 1}, {"MTRATE", 4}, {"MTAMY", 5},
                {"MTACTIVE", 0}});
    recalculate(loan);
    // no payment amount on the lines: the database takes the annuity of each rate
    const double r6 = periodRate(1, 1, 6), r4 = periodRate(1, 1, 4);
    expectSameRows(stored(loan, 1), referenceSchedule(50000, r6, 60, round2(annuity(50000, r6, 60)), 1, start));
    expectSameRows(stored(loan, 2), referenceSchedule(50000, r4, 60, round2(annuity(50000, r4, 60)), 1, start));
}

TEST_F(LoanSql, ARenewalTakesThePriorEndDateAndBalance)
{
    const QDate start(2020, 1, 1);
    const double rate = periodRate(1, 1, 5);
    const double payment = round2(annuity(300000, rate, 300));
    const int loan = newLoan();
    line(loan, {{"MTLNTYPE", 1}, {"MTDATE", start}, {"MTBALANCE", 300000}, {"MTPF", 1}, {"MTCOMPOUNDED", 1},
                {"MTRATE", 5}, {"MTTERMY", 5}, {"MTAMY", 25}, {"MTTOTALPAY", payment}});
    recalculate(loan);
    const std::vector<Payment> firstTerm = referenceSchedule(300000, rate, 300, payment, 1, start);
    const qint64 balanceAtRenewal = firstTerm[59].balance; // after the 60th payment, 2025-01-01
    ASSERT_EQ(firstTerm[59].date, QDate(2025, 1, 1));

    // a renewal typed on a day of the first term: the term's end, and the balance on that day
    const QVariantList prior = firstRow("SELECT PRIORBALANCE, PRIORDATEEND FROM SELECT_MT_PRIOR_BALANCE(:id, :d, :ln)",
                                        {{"id", loan}, {"d", QDate(2023, 7, 10)}, {"ln", 99}});
    EXPECT_EQ(prior[1].toDate(), QDate(2025, 1, 1));
    EXPECT_EQ(cents(prior[0].toDouble()), firstTerm[41].balance); // 2023-07-01 is the 42nd payment
    // moved to that end, it takes the balance after the 60th payment
    const QVariantList atEnd = firstRow("SELECT PRIORBALANCE, PRIORDATEEND FROM SELECT_MT_PRIOR_BALANCE(:id, :d, 0)",
                                        {{"id", loan}, {"d", QDate(2025, 1, 1)}});
    EXPECT_EQ(cents(atEnd[0].toDouble()), balanceAtRenewal);
    EXPECT_EQ(atEnd[1].toDate(), QDate(2025, 1, 1));

    // the renewal continues at 4 % over the remaining 20 years
    const double renewalRate = periodRate(1, 1, 4);
    const double renewalPayment = round2(annuity(balanceAtRenewal / 100.0, renewalRate, 240));
    const int renewal = line(loan, {{"MTLNTYPE", 3}, {"MTDATE", QDate(2025, 1, 1)}, {"MTBALANCE", 1}, {"MTPF", 1},
                                    {"MTCOMPOUNDED", 1}, {"MTRATE", 4}, {"MTTERMY", 5}, {"MTAMY", 20},
                                    {"MTTOTALPAY", renewalPayment}});
    recalculate(loan);
    std::vector<Payment> expected(firstTerm.begin(), firstTerm.begin() + 60);
    for (Payment p : referenceSchedule(balanceAtRenewal / 100.0, renewalRate, 240, renewalPayment, 1, QDate(2025, 1, 1)))
        expected.push_back(p);
    expectSameRows(stored(loan, 1), expected);
    // the renewal line shows the balance it continues, not the amount that was typed
    EXPECT_EQ(cents(value("SELECT MTBALANCE FROM MORTGAGE_TERMS WHERE MTID = :id AND MTLNID = :ln",
                          {{"id", loan}, {"ln", renewal}})
                        .toDouble()),
              balanceAtRenewal);
    // the next renewal would follow the renewal's own five years
    EXPECT_EQ(firstRow("SELECT PRIORDATEEND FROM SELECT_MT_PRIOR_BALANCE(:id, :d, 0)", {{"id", loan}, {"d", QDate(2026, 1, 1)}})
                  .value(0)
                  .toDate(),
              QDate(2030, 1, 1));
}

TEST_F(LoanSql, AnExtraPaymentBeforeARenewalKeepsItsEffectInBothScenarios)
{
    const QDate start(2020, 1, 1);
    const double rate = periodRate(1, 1, 5);
    const double payment = round2(annuity(100000, rate, 120));
    const int loan = newLoan();
    line(loan, {{"MTLNTYPE", 1}, {"MTDATE", start}, {"MTBALANCE", 100000}, {"MTPF", 1}, {"MTRATE", 5},
                {"MTTERMY", 3}, {"MTAMY", 10}, {"MTTOTALPAY", payment}});
    line(loan, {{"MTLNTYPE", 3}, {"MTDATE", QDate(2023, 1, 1)}, {"MTPF", 1}, {"MTRATE", 5}, {"MTTERMY", 7},
                {"MTAMY", 7}, {"MTTOTALPAY", payment}});
    line(loan, {{"MTLNTYPE", 2}, {"MTDATE", QDate(2021, 6, 1)}, {"MTTOTALPAY", 10000}, {"MTACTIVE", 0}});
    recalculate(loan);
    const std::vector<Payment> main = stored(loan, 1), alternative = stored(loan, 2);
    EXPECT_EQ(main.back().balance, 0);
    EXPECT_EQ(alternative.back().balance, 0);
    // 2023-01-01 is the 36th payment: the alternative owes at least 10,000 less there, and the
    // renewal carries that on instead of starting both from the same amount
    ASSERT_EQ(main[35].date, QDate(2023, 1, 1));
    EXPECT_GE(main[35].balance - alternative[35].balance, 1000000);
    EXPECT_GE(main[36].balance - alternative[36].balance, main[35].balance - alternative[35].balance);
    EXPECT_LT(alternative.size(), main.size());
    EXPECT_GT(interestOf(main), interestOf(alternative));
}

// ---- summary ---------------------------------------------------------------------------------

TEST_F(LoanSql, SummaryGivesThePayoffDateAndDurations)
{
    const int loan = newLoan();
    const double rate = periodRate(1, 1, 5);
    line(loan, {{"MTLNTYPE", 1}, {"MTDATE", QDate(2024, 1, 31)}, {"MTBALANCE", 300000}, {"MTPF", 1}, {"MTRATE", 5},
                {"MTAMY", 25}, {"MTTOTALPAY", round2(annuity(300000, rate, 300))}});
    recalculate(loan);
    const auto summary = [&](int pn) {
        return firstRow("SELECT MPDATE, MPFY, MPYPN, MPBALANCE FROM MORTGAGE_PAYMENTS WHERE MPID = :id AND MPSC = 1 "
                    "AND MPPN = :pn",
                    {{"id", loan}, {"pn", pn}});
    };
    // 300 months after January 31st: the end of January 2049
    EXPECT_EQ(summary(-1).value(0).toDate(), QDate(2049, 1, 31));
    const QVariantList term = summary(-2);
    EXPECT_EQ(term[1].toInt(), 25);
    EXPECT_EQ(term[2].toInt(), 0);
    EXPECT_EQ(term[3].toInt(), 0);

    struct Remaining
    {
        QDate today;
        int years, months, days;
    };
    for (const Remaining& r : {Remaining{QDate(2030, 3, 15), 18, 10, 16}, Remaining{QDate(2048, 12, 31), 0, 1, 0},
                               Remaining{QDate(2049, 1, 30), 0, 0, 1}, Remaining{QDate(2049, 2, 1), 0, 0, 0}}) {
        exec("EXECUTE PROCEDURE RECALCULATE_MORTGAGE_TERM(:d, :id, 1, -3)", {{"d", r.today}, {"id", loan}});
        const QVariantList left = summary(-3);
        EXPECT_EQ(left[1].toInt(), r.years) << r.today.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(left[2].toInt(), r.months) << r.today.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(left[3].toInt(), r.days) << r.today.toString(Qt::ISODate).toStdString();
    }
}

// ---- loans come and go -----------------------------------------------------------------------

TEST_F(LoanSql, NewLoansAreNumberedOnAndDeletingOneTakesItsLinesAndSchedules)
{
    const int first = newLoan();
    const int second = newLoan();
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(value("SELECT TIDSC60 FROM TITLES WHERE TITYPE = '15' AND TIID = :id", {{"id", first}}).toString(), "New");
    for (int loan : {first, second}) {
        line(loan, {{"MTLNTYPE", 1}, {"MTDATE", QDate(2024, 1, 1)}, {"MTBALANCE", 1000}, {"MTPF", 1}, {"MTRATE", 5},
                    {"MTAMY", 1}});
        recalculate(loan);
    }
    exec("DELETE FROM TITLES WHERE TITYPE = '15' AND TIID = :id", {{"id", second}});
    EXPECT_EQ(value("SELECT COUNT(*) FROM MORTGAGE_TERMS WHERE MTID = :id", {{"id", second}}).toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM MORTGAGE_PAYMENTS WHERE MPID = :id", {{"id", second}}).toInt(), 0);
    // the other loan keeps everything, and a number once used is not given again
    EXPECT_EQ(value("SELECT COUNT(*) FROM MORTGAGE_PAYMENTS WHERE MPID = :id AND MPPN > 0", {{"id", first}}).toInt(), 24);
    EXPECT_EQ(newLoan(), second + 1);
}

} // namespace

// The net worth's loan line ('25') reads the main schedule: at each quarter end it is minus the
// balance left after the last payment on or before that day, the loan amount before the first
// payment, and 0 before the loan starts and after it is paid off.
TEST_F(LoanSql, TheNetWorthLoanLineFollowsTheMainSchedule)
{
    const int loan = newLoan(1);
    const QDate start(2024, 2, 10);
    const double payment = round2(*LoanPaymentAmount(1, 1, 20000, 6, 2, 0));
    line(loan, {{"MTLNTYPE", 1}, {"MTDATE", start}, {"MTBALANCE", 20000.0}, {"MTBALANCEEND", 0.0}, {"MTPF", 1},
                {"MTCOMPOUNDED", 1}, {"MTRATE", 6.0}, {"MTTERMY", 2}, {"MTTERMM", 0}, {"MTAMY", 2}, {"MTAMM", 0},
                {"MTTOTALPAY", payment}});
    // an extra payment that only the alternative makes must not reach the net worth
    line(loan, {{"MTLNTYPE", 2}, {"MTACTIVE", 0}, {"MTDATE", QDate(2024, 6, 1)}, {"MTTOTALPAY", 5000.0}});
    recalculate(loan, 0, 1);
    const std::vector<Payment> main = stored(loan, 1);
    const std::vector<Payment> alternative = stored(loan, 2);
    ASSERT_FALSE(main.empty());
    ASSERT_LT(alternative.size(), main.size()) << "the alternative pays off sooner";

    const auto lineAt = [&](int year, int month) {
        return value("SELECT ACBAL FROM SP_NETWORTH_BY_FY_PN('25', :id, :y, :m, 0, 0)",
                     {{"id", loan}, {"y", year}, {"m", month}})
            .toDouble();
    };
    const auto expectedAt = [&](const QDate& monthEnd) {
        if (monthEnd < start)
            return 0.0;
        qint64 balance = cents(20000);
        for (const Payment& p : main)
            if (p.date <= monthEnd)
                balance = p.balance;
        return -balance / 100.0;
    };
    for (int year = 2023; year <= 2026; ++year)
        for (int month : {3, 6, 9, 12}) {
            SCOPED_TRACE(testing::Message() << year << "-" << month);
            const QDate monthEnd = QDate(year, month, 1).addMonths(1).addDays(-1);
            EXPECT_NEAR(lineAt(year, month), expectedAt(monthEnd), 0.005);
        }
    EXPECT_NEAR(lineAt(2024, 1), 0.0, 0.005) << "before the loan starts";
    EXPECT_NEAR(lineAt(2026, 12), 0.0, 0.005) << "paid off";
    EXPECT_NEAR(lineAt(2024, 6), -main[3].balance / 100.0, 0.005) << "the June payment of the main schedule";
    EXPECT_LT(lineAt(2024, 6) + alternative[3].balance / 100.0, -4000.0) << "owes the 5,000 the alternative paid extra";
}
