// The loan lines, schedules and loan list through the program's own record sets on the real
// database, without a window: the rules a user meets while typing a loan in.
#include "DataModuleFixture.h"
#include "NamedCase.h"
#include "loans/LoanList.h"
#include "loans/LoanSchedule.h"
#include "loans/LoanTerms.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "store/dataset/Dataset.h"

#include <QDate>
#include <cmath>

namespace {

class LoanTermsTest : public DataModuleFixture
{
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        // The shared Settings instance is set to 0 before the loan list opens, so every payment
        // amount compared below is computed under the same setting whatever an earlier test left
        // there.
        Settings::instance().roundAmountsMortgage = 0;
        loans.open(*module);
        // Each test starts with exactly one loan; loanId is the loan every term line and stored
        // payment in these tests belongs to.
        loanId = loans.insertLoan();
    }
    void TearDown() override
    {
        // The schedules and the terms are closed before the loan list, and all of them before the
        // base teardown, which owns the module they were opened on.
        schedule1.close();
        schedule2.close();
        terms.close();
        loans.close();
        DataModuleFixture::TearDown();
    }
    Dataset& openTerms(int type = 1)
    {
        // The type is stored on the loan first, so the loan list and the opened terms agree on it.
        loans.setType(loanId, type);
        terms.open(*module, loanId, type);
        // Connected after open, so only notices raised while typing are collected; the no-period
        // test reads the last one.
        QObject::connect(&terms, &LoanTerms::notice, [this](const QString& text) { notices << text; });
        // The reference stays valid only until terms.close() in TearDown.
        return *terms.dataset();
    }
    // A line typed field by field, in the order a user fills the grid.
    void type(Dataset& set, const std::vector<std::pair<QString, QVariant>>& values)
    {
        // Values go in vector order, so fields that follow others, such as the amortization or the
        // payment, are recomputed after each step exactly as they would be while a user types.
        for (const auto& [field, value] : values)
            set.setValue(field, value);
    }
    int storedPayments(int scenario)
    {
        // Counts one scenario's rows of the current loan; MPPN > 0 leaves out rows whose payment
        // number is zero or less.
        return scalar("SELECT COUNT(*) FROM MORTGAGE_PAYMENTS WHERE MPID = :id AND MPSC = :sc AND MPPN > 0",
                      {{"id", loanId}, {"sc", scenario}})
            .toInt();
    }

    LoanList loans;
    LoanTerms terms;
    // Scenario 1 and scenario 2, the same numbers as MPSC in storedPayments.
    LoanSchedule schedule1{1};
    LoanSchedule schedule2{2};
    int loanId = 0;
    QStringList notices;
};

// A first term typed in: the payment is suggested, the line saved with its defaults, and
// both schedules exist at once.
TEST_F(LoanTermsTest, AFirstTermSuggestsItsPaymentAndMakesBothSchedules)
{
    Dataset& set = openTerms();
    terms.addLine();
    // MTTERMY is left out here so the payment can be seen empty before the term arrives.
    type(set, {{"MTLNTYPE", 1}, {"MTDATE", QDate(2024, 1, 1)}, {"MTBALANCE", 300000}, {"MTPF", 1}, {"MTRATE", 5}});
    EXPECT_TRUE(set.isNull("MTTOTALPAY")); // no amortization yet
    set.setValue("MTTERMY", 25);
    // the amortization follows the empty one, and the payment follows the amortization
    EXPECT_EQ(set.value("MTAMY").toInt(), 25);
    // The annuity on 300,000 at 5/12 % a month over 300 months: r = 0.0041667, growth =
    // 1.0041667^300 = 3.4813, and 1250 × 3.4813 / 2.4813 gives 1,753.77.
    EXPECT_DOUBLE_EQ(set.value("MTTOTALPAY").toDouble(), 1753.77);
    // Cleared first so the check below shows that posting the line is what marks net worth stale.
    ProcessState::instance().NetWorthStale = false;
    set.post();

    EXPECT_EQ(set.value("MTCOMPOUNDED").toInt(), 1);
    EXPECT_EQ(set.value("MTACTIVE").toInt(), 1);
    EXPECT_GT(set.value("MTLNID").toInt(), 0);
    // 25 years of monthly payments gives 300 rows, stored for the alternative too.
    EXPECT_EQ(storedPayments(1), 300);
    EXPECT_EQ(storedPayments(2), 300);
    EXPECT_TRUE(terms.scheduleStale());
    EXPECT_TRUE(ProcessState::instance().NetWorthStale);

    // a mortgage's amortization keeps its own value once set; the payment follows a new rate
    set.edit();
    // A term shorter than the amortization leaves MTAMY at 25 on this loan type, unlike type 3
    // below.
    set.setValue("MTTERMY", 5);
    EXPECT_EQ(set.value("MTAMY").toInt(), 25);
    set.setValue("MTRATE", 4);
    // Still 300 months, now at 4 %: r = 0.0033333, growth = 2.71376, and 1000 × 2.71376 / 1.71376
    // gives 1,583.51.
    EXPECT_NEAR(set.value("MTTOTALPAY").toDouble(), 1583.51, 0.005);
}

TEST_F(LoanTermsTest, OnOtherLoansTheAmortizationIsTheTerm)
{
    Dataset& set = openTerms(3);
    terms.addLine();
    // MTAMY is typed before MTTERMY, yet the term still overwrites it.
    type(set, {{"MTLNTYPE", 1}, {"MTBALANCE", 20000}, {"MTPF", 1}, {"MTRATE", 6}, {"MTAMY", 20}, {"MTTERMY", 10}});
    EXPECT_EQ(set.value("MTAMY").toInt(), 10);
    // Ten years at 0.5 % a month is 120 payments.
    const double r = 0.06 / 12, growth = std::pow(1 + r, 120);
    EXPECT_NEAR(set.value("MTTOTALPAY").toDouble(), 20000 * r * growth / (growth - 1), 0.005);
}

TEST_F(LoanTermsTest, AnAutoLoanPaysItsResidualValueAtTheEnd)
{
    Dataset& set = openTerms(2);
    terms.addLine();
    type(set, {{"MTLNTYPE", 1}, {"MTDATE", QDate(2024, 3, 1)}, {"MTBALANCE", 30000}, {"MTBALANCEEND", 10000},
               {"MTPF", 1}, {"MTRATE", 6}, {"MTTERMY", 4}});
    // the payment leaves exactly 10,000 after 48 months, interest charged on it throughout
    const double r = 0.005, growth = std::pow(1 + r, 48);
    // The future value of 30,000 less the 10,000 left at the end, spread as an annuity over the 48
    // months.
    const double expected = (30000 * growth - 10000) * r / (growth - 1);
    EXPECT_NEAR(set.value("MTTOTALPAY").toDouble(), expected, 0.005);
    EXPECT_GT(set.value("MTTOTALPAY").toDouble(), 20000 * r * growth / (growth - 1)); // more than the annuity of the amount less the residual, which would leave the residual's interest unpaid
    set.post();
    schedule1.open(*module, loanId);
    Dataset& rows = *schedule1.payments();
    // Four years of monthly payments from March 2024.
    ASSERT_EQ(rows.rowCount(), 48);
    rows.last();
    EXPECT_DOUBLE_EQ(rows.value("MPBALANCE").toDouble(), 0);
    // The last principal payment carries the residual; the 500 margin covers that payment's own
    // regular share of principal.
    EXPECT_NEAR(rows.value("MPPRIPAY").toDouble(), 10000, 500); // the balloon
    const LoanSchedule::Totals totals = schedule1.totals();
    // The principal total includes the residual, so it is the whole 30,000.
    EXPECT_DOUBLE_EQ(totals.principal, 30000);
}

TEST_F(LoanTermsTest, ANoPeriodTermStoresNoPaymentAndSaysWhy)
{
    Dataset& set = openTerms();
    terms.addLine();
    // With both amortization fields at zero there is no period to spread the balance over, so the
    // payment stays empty.
    type(set, {{"MTLNTYPE", 1}, {"MTBALANCE", 1000}, {"MTPF", 4}, {"MTRATE", 5}, {"MTAMY", 0}, {"MTAMM", 0}});
    EXPECT_TRUE(set.isNull("MTTOTALPAY"));
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_TRUE(notices.last().contains("shorter than one payment period"));
    set.post();
    // The posted line produces no payment rows.
    EXPECT_EQ(storedPayments(1), 0);
}

TEST_F(LoanTermsTest, AnExtraPaymentLineClearsTheTermFieldsAndSuggestsNothing)
{
    Dataset& set = openTerms();
    terms.addLine();
    type(set, {{"MTLNTYPE", 1}, {"MTBALANCE", 5000}, {"MTPF", 1}, {"MTRATE", 5}, {"MTTERMY", 1}});
    ASSERT_FALSE(set.isNull("MTTOTALPAY"));
    // Switching the line to type 2 empties the term fields typed above.
    set.setValue("MTLNTYPE", 2);
    for (const char* cleared : {"MTPF", "MTRATE", "MTTERMY", "MTTERMM", "MTAMY", "MTAMM", "MTBALANCE"})
        EXPECT_TRUE(set.isNull(cleared)) << cleared;
    // the amount stays: it is the extra payment
    const double amount = set.value("MTTOTALPAY").toDouble();
    set.setValue("MTTOTALPAY", 700);
    // The amount kept from the first-term line differs from 700, so the new value is what the
    // field shows.
    EXPECT_NE(amount, 700);
    EXPECT_DOUBLE_EQ(set.value("MTTOTALPAY").toDouble(), 700);
    // and its term cells do not apply
    set.post();
    for (const char* locked : {"MTBALANCE", "MTPF", "MTRATE", "MTTERMY", "MTAMY", "MTCOMPOUNDED"})
        EXPECT_FALSE(terms.applies(0, locked)) << locked;
    EXPECT_TRUE(terms.applies(0, "MTTOTALPAY"));
    EXPECT_TRUE(terms.applies(0, "MTDATE"));
}

TEST_F(LoanTermsTest, ASecondActiveFirstTermIsSavedInactiveAndDrivesTheAlternative)
{
    Dataset& set = openTerms();
    // Both lines are typed as active, the 6 % one first.
    for (double rate : {6.0, 4.0}) {
        terms.addLine();
        type(set, {{"MTLNTYPE", 1}, {"MTDATE", QDate(2024, 1, 1)}, {"MTBALANCE", 100000}, {"MTPF", 1},
                   {"MTRATE", rate}, {"MTTERMY", 10}, {"MTACTIVE", 1}});
        set.post();
    }
    // Only one active first-term line reaches the database; the 4 % line is the one saved
    // inactive.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MORTGAGE_TERMS WHERE MTID = :id AND MTACTIVE = 1", {{"id", loanId}}).toInt(), 1);
    EXPECT_EQ(terms.activeFirstTermCount(), 1);
    schedule1.open(*module, loanId);
    schedule2.open(*module, loanId);
    // the 4 % term is the alternative: less interest over the same 120 payments
    EXPECT_EQ(schedule1.totals().payments, 120);
    EXPECT_EQ(schedule2.totals().payments, 120);
    EXPECT_LT(schedule2.totals().interest, schedule1.totals().interest);
}

TEST_F(LoanTermsTest, ARenewalTakesThePriorTermsEndAndBalance)
{
    Dataset& set = openTerms();
    terms.addLine();
    type(set, {{"MTLNTYPE", 1}, {"MTDATE", QDate(2020, 1, 1)}, {"MTBALANCE", 300000}, {"MTPF", 1}, {"MTRATE", 5},
               {"MTTERMY", 5}, {"MTAMY", 25}});
    set.post();
    // The balance on 2025-01-01, where the five-year first term starting 2020-01-01 ends.
    const double balanceAt2025 =
        scalar("SELECT MPBALANCE FROM MORTGAGE_PAYMENTS WHERE MPID = :id AND MPSC = 1 AND MPDATE = '2025-01-01'",
               {{"id", loanId}})
            .toDouble();
    ASSERT_GT(balanceAt2025, 0);

    terms.addLine();
    // A date typed before the type; choosing type 3 then replaces it with the prior term's end and
    // balance.
    set.setValue("MTDATE", QDate(2023, 5, 5));
    set.setValue("MTLNTYPE", 3);
    EXPECT_EQ(set.value("MTDATE").toDate(), QDate(2025, 1, 1));
    EXPECT_DOUBLE_EQ(set.value("MTBALANCE").toDouble(), balanceAt2025);
    type(set, {{"MTRATE", 4}, {"MTTERMY", 5}, {"MTAMY", 20}});
    set.post();
    // MTPF was never typed; the post fills it in.
    EXPECT_EQ(set.value("MTPF").toInt(), 1); // default of a renewal
    // the schedule runs the first term to 2025 and the renewal after it, to zero
    schedule1.open(*module, loanId);
    Dataset& rows = *schedule1.payments();
    // 60 payments of the first term, then 240 for the renewal's 20-year amortization.
    EXPECT_EQ(rows.rowCount(), 60 + 240);
    rows.last();
    EXPECT_DOUBLE_EQ(rows.value("MPBALANCE").toDouble(), 0);
    // a renewal's amount is the database's, not the user's
    EXPECT_FALSE(terms.applies(set.currentRow(), "MTBALANCE"));
}

TEST_F(LoanTermsTest, UntouchedNewLineIsDroppedAndDeletingLinesRegeneratesTheSchedules)
{
    Dataset& set = openTerms();
    terms.addLine();
    // An untouched new line is dropped and finishEditing still reports true; nothing reaches the
    // table.
    EXPECT_TRUE(terms.finishEditing());
    EXPECT_EQ(set.rowCount(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MORTGAGE_TERMS WHERE MTID = :id", {{"id", loanId}}).toInt(), 0);

    terms.addLine();
    type(set, {{"MTLNTYPE", 1}, {"MTDATE", QDate(2024, 1, 1)}, {"MTBALANCE", 12000}, {"MTPF", 1}, {"MTRATE", 3},
               {"MTTERMY", 1}});
    set.post();
    terms.addLine();
    // A 3,000 extra payment in June ends a 12,000 one-year loan before its twelfth payment.
    type(set, {{"MTLNTYPE", 2}, {"MTDATE", QDate(2024, 6, 1)}, {"MTTOTALPAY", 3000}});
    set.post();
    const int withExtra = storedPayments(1);
    EXPECT_LT(withExtra, 12);
    // the extra payment's row is the current one: deleting it gives back the full year
    EXPECT_EQ(terms.deleteRows({set.currentRow()}), 1);
    EXPECT_EQ(storedPayments(1), 12);
    EXPECT_EQ(set.rowCount(), 1);
}

TEST_F(LoanTermsTest, CellsAndColumnsFollowTheLoanType)
{
    struct Case
    {
        // The loan type and whether its residual, amortization and tax columns are shown.
        int type;
        bool residual, amortization, tax;
    };
    for (const Case& c : {Case{1, false, true, true}, Case{2, true, false, false}, Case{3, false, false, false},
                          Case{4, true, true, false}}) {
        const QStringList shown = LoanTerms::shownFields(c.type);
        EXPECT_EQ(shown.contains("MTBALANCEEND"), c.residual) << c.type;
        EXPECT_EQ(shown.contains("MTAMY"), c.amortization) << c.type;
        EXPECT_EQ(shown.contains("MTTAXPAY"), c.tax) << c.type;
        terms.setLoanType(c.type);
        // Row -1 names no line, so the answer rests only on the type set just before.
        EXPECT_EQ(terms.applies(-1, "MTBALANCEEND"), c.type == 2) << c.type;
        EXPECT_EQ(terms.applies(-1, "MTTAXINCL"), c.type == 1) << c.type;
        EXPECT_FALSE(terms.applies(-1, "MTTOTALPAYNOTAX"));
    }
}

TEST_F(LoanTermsTest, PaymentWithoutPropertyTax)
{
    Dataset& set = openTerms();
    terms.addLine();
    type(set, {{"MTLNTYPE", 1}, {"MTTOTALPAY", 2000}});
    // With no tax entered, the result is the whole payment.
    EXPECT_DOUBLE_EQ(*terms.paymentWithoutTax(0), 2000);
    set.setValue("MTTAXPAY", 250);
    EXPECT_DOUBLE_EQ(*terms.paymentWithoutTax(0), 2000); // not included
    set.setValue("MTTAXINCL", 1);
    // The tax is taken off only once MTTAXINCL is set: 2,000 − 250 = 1,750.
    EXPECT_DOUBLE_EQ(*terms.paymentWithoutTax(0), 1750);
}

// ---- schedules -------------------------------------------------------------------------------

TEST_F(LoanTermsTest, ScheduleListsSummaryAndPeriodLookup)
{
    Dataset& set = openTerms();
    terms.addLine();
    // Dated 2023-12-15, so the 24 payments run 2024-01-15 to 2025-12-15.
    type(set, {{"MTLNTYPE", 1}, {"MTDATE", QDate(2023, 12, 15)}, {"MTBALANCE", 10000}, {"MTPF", 1}, {"MTRATE", 6},
               {"MTTERMY", 2}});
    set.post();
    schedule1.open(*module, loanId);
    const LoanSchedule::Totals totals = schedule1.totals();
    EXPECT_EQ(totals.payments, 24);
    EXPECT_DOUBLE_EQ(totals.principal, 10000);
    // the totals agree with the payments: 24 payments, the last one taking up what the cents
    // of the others left (at most half a cent a payment)
    const double payment = set.value("MTTOTALPAY").toDouble();
    // The margin is half a cent for each of the 24 payments, 0.12 in all.
    EXPECT_NEAR(totals.cost(), 24 * payment, 0.005 * 24);

    Dataset& summary = *schedule1.summary();
    ASSERT_EQ(summary.rowCount(), 3);
    EXPECT_EQ(summary.valueAt(0, summary.fieldIndex("TIDSC30")).toString(), "Payoff Date:");
    EXPECT_EQ(schedule1.summaryText(0), QLocale::system().toString(QDate(2025, 12, 15), QLocale::ShortFormat));
    EXPECT_EQ(schedule1.summaryText(1), "2 years");
    // From 2025-11-05 to the payoff on 2025-12-15 is one month and ten days.
    schedule1.refreshTimeRemaining(QDate(2025, 11, 5));
    EXPECT_EQ(schedule1.summaryText(2), "1 months and 10 days");
    EXPECT_FALSE(schedule1.paidOff());
    // A day after the payoff date.
    schedule1.refreshTimeRemaining(QDate(2026, 1, 1));
    EXPECT_TRUE(schedule1.paidOff());

    // payments run from 2024-01-15 to 2025-12-15: the period of a line, else the next month,
    // else January of the next year, else today
    const QDate today(2025, 3, 9);
    auto dateAt = [&](int row) {
        // Row -1 maps to a null date, so a missing row shows up as a mismatch rather than a crash.
        return row < 0 ? QDate() : schedule1.payments()->valueAt(row, schedule1.payments()->fieldIndex("MPDATE")).toDate();
    };
    EXPECT_EQ(dateAt(schedule1.rowForPeriod(2024, 5, today)), QDate(2024, 5, 15));
    // December 2023 has no payment, so the January 2024 row is returned.
    EXPECT_EQ(dateAt(schedule1.rowForPeriod(2023, 12, today)), QDate(2024, 1, 15));
    // Neither June nor July 2023 has a payment, so January of the next year is used.
    EXPECT_EQ(dateAt(schedule1.rowForPeriod(2023, 6, today)), QDate(2024, 1, 15));
    // May 2030 is past the schedule, so the row for today's month, March 2025, is used.
    EXPECT_EQ(dateAt(schedule1.rowForPeriod(2030, 5, today)), QDate(2025, 3, 15));
    // When today is past the schedule as well, no row is found.
    EXPECT_EQ(schedule1.rowForPeriod(2030, 5, QDate(2031, 1, 1)), -1);
}

// The name from NamedCase becomes the test name through CaseName().
struct DurationCase : NamedCase
{
    int years, months, days;
    const char* text;
};

class LoanDuration : public testing::TestWithParam<DurationCase>
{
};

TEST_P(LoanDuration, ReadsAsASentence)
{
    const DurationCase& c = GetParam();
    EXPECT_EQ(LoanDurationText(c.years, c.months, c.days), QString::fromUtf8(c.text));
}

// Plurals are not adjusted ("1 days"), and an all-zero duration reads as "0".
INSTANTIATE_TEST_SUITE_P(Texts, LoanDuration,
                         testing::Values(DurationCase{{"AllThree"}, 2, 3, 10, "2 years, 3 months and 10 days"},
                                         DurationCase{{"MonthsAndDays"}, 0, 3, 10, "3 months and 10 days"},
                                         DurationCase{{"YearsAndDays"}, 4, 0, 1, "4 years and 1 days"},
                                         DurationCase{{"YearsOnly"}, 25, 0, 0, "25 years"},
                                         DurationCase{{"Nothing"}, 0, 0, 0, "0"}),
                         CaseName());

// ---- the loan list ---------------------------------------------------------------------------

TEST_F(LoanTermsTest, LoansAreAddedRenamedRetypedAndDeletedWithTheirLines)
{
    const int second = loans.insertLoan();
    // The inserted loan becomes the current one, named "New".
    EXPECT_EQ(loans.current().id, second);
    EXPECT_EQ(loans.current().name, "New");
    loans.rename(second, QString(70, 'x'));
    // A 70-character name is cut to NameLength.
    EXPECT_EQ(loans.current().name.size(), LoanList::NameLength);
    // The surrounding spaces are trimmed: the stored name is "Cottage".
    loans.rename(second, "  Cottage  ");
    loans.setType(second, 2);
    EXPECT_EQ(scalar("SELECT TIDSC60 FROM TITLES WHERE TITYPE = '15' AND TIID = :id", {{"id", second}}).toString(),
              "Cottage");
    // The loan's type is kept in TIORDER of its TITLES row.
    EXPECT_EQ(scalar("SELECT TIORDER FROM TITLES WHERE TITYPE = '15' AND TIID = :id", {{"id", second}}).toInt(), 2);
    const QList<LoanList::Item> items = loans.items();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].id, loanId);
    EXPECT_EQ(items[1].type, 2);
    EXPECT_EQ(loans.lastId(), second);

    Dataset& set = openTerms();
    terms.addLine();
    type(set, {{"MTLNTYPE", 1}, {"MTBALANCE", 1000}, {"MTPF", 1}, {"MTRATE", 1}, {"MTTERMY", 1}});
    set.post();
    // The terms are closed before their loans are deleted.
    terms.close();
    // the last loan goes: the one before it is shown; the first goes: none is left
    EXPECT_EQ(loans.deleteLoan(second), loanId);
    EXPECT_EQ(loans.deleteLoan(loanId), 0);
    // No term lines or payment rows of either loan remain.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MORTGAGE_TERMS").toInt(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MORTGAGE_PAYMENTS").toInt(), 0);
}

} // namespace
