// Turning forecast rows into actual transactions.
#include "schedule_fixture.h"

#include <QDate>

namespace {

// Every test starts from one monthly definition 'D' from 10 January 2025, generated on 5 January
// with a 90-day horizon. That gives forecast rows on 10 January, 10 February and 10 March, next to
// actual rows on 1 January, 10 February (two) and 1 March.
class Activation : public ScheduleFixture
{
protected:
    void SetUp() override
    {
        ScheduleFixture::SetUp();
        // 90 days from 5 January reach 5 April, which takes in all three monthly occurrences but
        // not 10 April.
        setHorizon(QStringLiteral("90"));
        // actual rows before, on and after the occurrence dates
        addRow(QStringLiteral("1"), QDate(2025, 1, 1), {{QStringLiteral("TRTYPEID"), 9}, {QStringLiteral("TRDACC01DEBAA"), 2000.0}});
        // Both actual rows on 10 February share the date of the middle occurrence, so the order
        // within a day can be checked after activation.
        sameDayA = addRow(QStringLiteral("1"), QDate(2025, 2, 10), {{QStringLiteral("TRDACC01CREAA"), 30.0}});
        sameDayB = addRow(QStringLiteral("1"), QDate(2025, 2, 10), {{QStringLiteral("TRCACC01CREAA"), 12.5}});
        addRow(QStringLiteral("1"), QDate(2025, 3, 1), {{QStringLiteral("TRDACC01CREAA"), 100.0}});
        definition = addDefinition(QStringLiteral("D"), QDate(2025, 1, 10), content);
        generate(today);
        exec(QStringLiteral("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES"));
    }

    // Looks up the pending forecast row (TRST '0') that the definition produced for one occurrence
    // date. Once that row is activated, this lookup no longer finds it.
    int forecastRowOn(const QDate& occurrence)
    {
        return value(QStringLiteral("SELECT TRID FROM TRANSACTIONS WHERE TRST = '0' AND TRRECURID = :def "
                                    "AND TRRECURDATE = :d"),
                     {{QStringLiteral("def"), definition}, {QStringLiteral("d"), occurrence}})
            .toInt();
    }

    void activate(int id)
    {
        exec(QStringLiteral("EXECUTE PROCEDURE ACTIVATEFUTURETRANSACTIONS(:id)"), {{QStringLiteral("id"), id}});
    }

    // The select list is built from columns, so the returned values follow their order and callers
    // index into the result by that order.
    QVariantList rowValues(int id, const QStringList& columns)
    {
        return rows(QStringLiteral("SELECT %1 FROM TRANSACTIONS WHERE TRID = :id").arg(columns.join(QStringLiteral(", "))),
                    {{QStringLiteral("id"), id}})
            .at(0);
    }

    const QDate today{2025, 1, 5};
    // Type, three categories, a remark and amounts in three different amount columns: the values
    // that activation must carry over unchanged.
    const QVariantMap content{{QStringLiteral("TRTYPEID"), 3},
                              {QStringLiteral("TRCAT1"), 951},
                              {QStringLiteral("TRCAT2"), 7},
                              {QStringLiteral("TRCAT3"), 8},
                              {QStringLiteral("TRRMK"), QStringLiteral("Car loan")},
                              {QStringLiteral("TRDACC01CREAA"), 250.0},
                              {QStringLiteral("TRCACC03DEBAA"), 4.75},
                              {QStringLiteral("TRIACC01CREAA"), 60.0}};
    int sameDayA = 0;
    int sameDayB = 0;
    int definition = 0;
};

} // namespace

TEST_F(Activation, TheForecastRowBecomesAnActualTransactionWithItsDateAmountsAndCategories)
{
    const int id = forecastRowOn(QDate(2025, 2, 10));
    const QStringList columns = QStringList{QStringLiteral("TRDATE"), QStringLiteral("TRTYPEID"), QStringLiteral("TRTYPE"),
                                            QStringLiteral("TRCAT1"), QStringLiteral("TRCAT2"), QStringLiteral("TRCAT3"),
                                            QStringLiteral("TRRMK")}
                                + allAmountColumns();
    const QVariantList before = rowValues(id, columns);
    activate(id);

    EXPECT_EQ(rowValues(id, columns), before);
    EXPECT_EQ(rowValues(id, {QStringLiteral("TRST")}).at(0).toString(), QStringLiteral("1"));
    EXPECT_EQ(before.at(0).toDate(), QDate(2025, 2, 10));
    EXPECT_EQ(before.at(3).toInt(), 951);
    // The amount columns follow the seven named ones, so TRDACC01CREAA sits at 7 plus its index in
    // allAmountColumns().
    EXPECT_DOUBLE_EQ(before.at(7 + allAmountColumns().indexOf(QStringLiteral("TRDACC01CREAA"))).toDouble(), 250.0);

    // it follows the actual rows already on its date
    const int order = rowValues(id, {QStringLiteral("TRORDER")}).at(0).toInt();
    // TRORDER orders the rows within a date, and the activated row must come after both actual
    // rows that were already on 10 February.
    for (int other : {sameDayA, sameDayB})
        EXPECT_GT(order, rowValues(other, {QStringLiteral("TRORDER")}).at(0).toInt());
    EXPECT_EQ(count(QStringLiteral("TRST = '1' AND TRDATE = '2025-02-10'")), 3);
}

TEST_F(Activation, AnActivatedOccurrenceIsNotGeneratedAgain)
{
    activate(forecastRowOn(QDate(2025, 2, 10)));
    generate(today);
    // Generating from 1 February with 90 days reaches 2 May. That run adds 10 April and passes
    // over 10 February again.
    generate(QDate(2025, 2, 1));
    // Changing the definition's amount makes the next run replace its pending rows, and the
    // activated occurrence must not be recreated then either.
    exec(QStringLiteral("UPDATE TRANSACTIONS SET TRDACC01CREAA = 260 WHERE TRID = :def"),
         {{QStringLiteral("def"), definition}});
    generate(QDate(2025, 2, 1));

    EXPECT_EQ(count(QStringLiteral("TRRECURDATE = '2025-02-10'")), 1);
    // 10 January stays although it is before 1 February. 10 February is missing because it is now
    // actual, and 10 April is new.
    EXPECT_EQ(forecastDatesOf(definition),
              (std::vector<QDate>{QDate(2025, 1, 10), QDate(2025, 3, 10), QDate(2025, 4, 10)}));
    EXPECT_EQ(count(QStringLiteral("TRST = '1' AND TRRECURDATE = '2025-02-10' AND TRDACC01CREAA = 250")), 1)
        << "an activated row keeps the amounts it was activated with";
}

TEST_F(Activation, AnOccurrenceActivatedAheadOfAShorterHorizonIsNotGeneratedWhenItGrowsAgain)
{
    activate(forecastRowOn(QDate(2025, 3, 10)));
    setHorizon(QStringLiteral("10"));
    generate(today);
    EXPECT_EQ(forecastDatesOf(definition), std::vector<QDate>{QDate(2025, 1, 10)});

    setHorizon(QStringLiteral("90"));
    generate(today);
    // When the horizon reaches 10 March again, the activated row still holds that occurrence back,
    // so only 10 February comes back.
    EXPECT_EQ(forecastDatesOf(definition), (std::vector<QDate>{QDate(2025, 1, 10), QDate(2025, 2, 10)}));
    EXPECT_EQ(count(QStringLiteral("TRRECURDATE = '2025-03-10'")), 1);
}

TEST_F(Activation, BalancesFollowFromTheActivatedRowsPosition)
{
    // a due occurrence that lies before later actual rows, and one after all of them
    activate(forecastRowOn(QDate(2025, 1, 10)));
    // Exactly one actual row is marked for the light recalculation run by
    // RECALCULATE_TR_BALANCES_SOFT.
    EXPECT_EQ(count(QStringLiteral("TRST = '1' AND TRRECALCSOFT > 0")), 1);
    exec(QStringLiteral("EXECUTE PROCEDURE RECALCULATE_TR_BALANCES_SOFT"));
    expectBalancesMatchSums();

    activate(forecastRowOn(QDate(2025, 3, 10)));
    exec(QStringLiteral("EXECUTE PROCEDURE RECALCULATE_TR_BALANCES_SOFT"));
    expectBalancesMatchSums();

    // The last activation lands among the rows of its own date and is checked after the full
    // recalculation instead of the light one.
    activate(forecastRowOn(QDate(2025, 2, 10)));
    exec(QStringLiteral("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES"));
    expectBalancesMatchSums();
    EXPECT_EQ(count(QStringLiteral("TRST = '0'")), 0);
}

TEST_F(Activation, ActivatingTheSameRowTwiceChangesNothingTheSecondTime)
{
    const int id = forecastRowOn(QDate(2025, 2, 10));
    activate(id);
    // RDB$RECORD_VERSION changes whenever the record is rewritten, so equal values show that the
    // second call did not write the row at all.
    const QVariantList once = rowValues(id, {QStringLiteral("TRST"), QStringLiteral("TRDATE"), QStringLiteral("TRORDER"),
                                             QStringLiteral("RDB$RECORD_VERSION")});
    activate(id);
    EXPECT_EQ(rowValues(id, {QStringLiteral("TRST"), QStringLiteral("TRDATE"), QStringLiteral("TRORDER"),
                             QStringLiteral("RDB$RECORD_VERSION")}),
              once);
}

TEST_F(Activation, OnlyForecastRowsCanBeActivated)
{
    const int before = count(QStringLiteral("TRST = '1'"));
    // The definition's own TRID names an existing row whose TRST is the schedule code 'D', so the
    // call fails with the not-a-forecast message and not the missing-row one.
    DbError notForecast = errorOf(QStringLiteral("EXECUTE PROCEDURE ACTIVATEFUTURETRANSACTIONS(:id)"),
                                  {{QStringLiteral("id"), definition}});
    EXPECT_TRUE(notForecast.text().contains(QStringLiteral("is not a forecast transaction"))) << notForecast.text().toStdString();
    DbError missing = errorOf(QStringLiteral("EXECUTE PROCEDURE ACTIVATEFUTURETRANSACTIONS(:id)"),
                              {{QStringLiteral("id"), 999999}});
    EXPECT_TRUE(missing.text().contains(QStringLiteral("does not exist"))) << missing.text().toStdString();

    EXPECT_EQ(count(QStringLiteral("TRST = '1'")), before);
    EXPECT_EQ(rowValues(definition, {QStringLiteral("TRST")}).at(0).toString(), QStringLiteral("D"));
}
