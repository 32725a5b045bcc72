// Generating forecast rows from scheduled definitions: content, idempotence, following edits of
// the definition, the horizon, deleted definitions and the balances of the new rows.
#include "NamedCase.h"
#include "schedule_fixture.h"

#include <QDate>
#include <set>

namespace {

// The amount column that monthlyBill and several single-amount definitions put their value in.
const QString kAmount = QStringLiteral("TRDACC01CREAA");

class ForecastGeneration : public ScheduleFixture
{
protected:
    // A monthly bill from 10 January 2025; with a 90-day horizon from 5 January its forecast
    // is 10 January, 10 February and 10 March.
    int monthlyBill()
    {
        // Every caller relies on this side effect: the dates in its comment assume 90 days.
        setHorizon(QStringLiteral("90"));
        return addDefinition(QStringLiteral("D"), QDate(2025, 1, 10),
                             {{kAmount, 50.0}, {QStringLiteral("TRCAT1"), 951}});
    }
    const QDate today{2025, 1, 5};

    // Finds the pending forecast row of definition def for one occurrence date. Rows already
    // activated are not found by it.
    int forecastRowOn(int def, const QDate& occurrence)
    {
        return value(QStringLiteral("SELECT TRID FROM TRANSACTIONS WHERE TRST = '0' AND TRRECURID = :def "
                                    "AND TRRECURDATE = :d"),
                     {{QStringLiteral("def"), def}, {QStringLiteral("d"), occurrence}})
            .toInt();
    }

    void activate(int id)
    {
        exec(QStringLiteral("EXECUTE PROCEDURE ACTIVATEFUTURETRANSACTIONS(:id)"), {{QStringLiteral("id"), id}});
    }

    // Every row of both kinds with the version of its record: a run that writes nothing leaves it equal.
    std::vector<QVariantList> snapshot()
    {
        // TRST IN ('0', '1') leaves definitions out, and ORDER BY TRID gives a stable order, so
        // two snapshots compare row by row.
        return rows(QStringLiteral("SELECT TRID, TRST, TRDATE, TRORDER, TRRECURID, TRRECURDATE, TRDACCAA, "
                                   "RDB$RECORD_VERSION FROM TRANSACTIONS WHERE TRST IN ('0', '1') ORDER BY TRID"));
    }
};

} // namespace

TEST_F(ForecastGeneration, ForecastRowsCarryTheDefinitionsContentAndItsLink)
{
    // 40 days from 1 March reach 10 April. The 'B' definition from 7 March then falls on 7 and 21
    // March and 4 April, every 14 days.
    setHorizon(QStringLiteral("40"));
    const QVariantMap content{{QStringLiteral("TRTYPEID"), 1},
                              {QStringLiteral("TRCAT1"), 950},
                              {QStringLiteral("TRCAT2"), 3},
                              {QStringLiteral("TRCAT3"), 4},
                              {QStringLiteral("TRRMK"), QStringLiteral("Pay cheque")},
                              {QStringLiteral("TRDACC02DEBAA"), 1200.5},
                              {QStringLiteral("TRCACC05CREAA"), 20.25},
                              {QStringLiteral("TRIACC30DEBAA"), 7.0}};
    const int def = addDefinition(QStringLiteral("B"), QDate(2025, 3, 7), content);
    generate(QDate(2025, 3, 1));

    const QStringList checked = QStringList{QStringLiteral("TRST"), QStringLiteral("TRTYPEID"), QStringLiteral("TRTYPE"),
                                            QStringLiteral("TRCAT1"), QStringLiteral("TRCAT2"), QStringLiteral("TRCAT3"),
                                            QStringLiteral("TRRMK"), QStringLiteral("TRRECURID"),
                                            QStringLiteral("TRRECALC"), QStringLiteral("TRRECALCSOFT")}
                                + allAmountColumns();
    // TRDATE and TRRECURDATE come first, so the checked columns start at index 2 and the amount
    // columns at index 12.
    const auto forecast = rows(QStringLiteral("SELECT TRDATE, TRRECURDATE, %1 FROM TRANSACTIONS WHERE TRST = '0' "
                                              "ORDER BY TRDATE")
                                   .arg(checked.join(QStringLiteral(", "))));
    ASSERT_EQ(forecast.size(), 3u); // 7, 21 March and 4 April
    for (const QVariantList& r : forecast) {
        EXPECT_EQ(r[0].toDate(), r[1].toDate());
        EXPECT_EQ(r[2].toString(), QStringLiteral("0"));
        EXPECT_EQ(r[3].toInt(), 1);
        // TRTYPE is not part of the content; the database derives it from TRTYPEID, and type 1
        // gives 'I'.
        EXPECT_EQ(r[4].toString(), QStringLiteral("I"));
        EXPECT_EQ(r[5].toInt(), 950);
        EXPECT_EQ(r[6].toInt(), 3);
        EXPECT_EQ(r[7].toInt(), 4);
        EXPECT_EQ(r[8].toString(), QStringLiteral("Pay cheque"));
        EXPECT_EQ(r[9].toInt(), def);
        EXPECT_EQ(r[10].toInt(), 1) << "a new forecast row is marked for the recalculation";
        EXPECT_NE(r[11].toInt(), 0);
        for (int i = 0; i < allAmountColumns().size(); ++i) {
            const QString column = allAmountColumns()[i];
            // Amount columns the definition does not set must read as 0 on each forecast row.
            EXPECT_DOUBLE_EQ(r[12 + i].toDouble(), content.value(column, 0.0).toDouble()) << column.toStdString();
        }
    }
    EXPECT_EQ(forecast[0][0].toDate(), QDate(2025, 3, 7));
    EXPECT_EQ(count(QStringLiteral("TRST = '1'")), 0) << "generating never creates actual transactions";
}

TEST_F(ForecastGeneration, ASecondRunWritesNothing)
{
    const int bill = monthlyBill();
    // The weekly definition starts before today, and the actual row lies between that start and
    // today, so the repeat runs also meet past occurrences and an actual row.
    addDefinition(QStringLiteral("A"), QDate(2024, 12, 30), {{QStringLiteral("TRCACC01CREAA"), 12.0}});
    addRow(QStringLiteral("1"), QDate(2025, 1, 2), {{QStringLiteral("TRDACC01DEBAA"), 500.0}});
    generate(today);
    // The snapshot carries record versions, so even an update that wrote the same values would
    // make the later comparison fail.
    const auto first = snapshot();
    ASSERT_EQ(forecastDatesOf(bill).size(), 3u);

    generate(today);
    // Calling the procedure directly with the same date must behave like the fixture's generate.
    exec(QStringLiteral("EXECUTE PROCEDURE SCHEDULE_GENERATE(:d)"), {{QStringLiteral("d"), today}});
    EXPECT_EQ(snapshot(), first);
}

TEST_F(ForecastGeneration, ActivateRecurringTransactionsGeneratesFromTodayAndOnlyOnce)
{
    // ACTIVATERECURRINGTRANSACTIONS works from the database's CURRENT_DATE, so the expected dates
    // are built from that date and not from a fixed one.
    const QDate dbToday = value(QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE")).toDate();
    setHorizon(QStringLiteral("31"));
    const int def = addDefinition(QStringLiteral("A"), dbToday.addDays(-14), {{kAmount, 5.0}});
    exec(QStringLiteral("EXECUTE PROCEDURE ACTIVATERECURRINGTRANSACTIONS"));
    exec(QStringLiteral("EXECUTE PROCEDURE ACTIVATERECURRINGTRANSACTIONS"));
    // If the database date moved between the two reads, the expected list would belong to the
    // wrong day, so the test is skipped.
    if (value(QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE")).toDate() != dbToday)
        GTEST_SKIP() << "the date changed during the test";

    std::vector<QDate> expected;
    // Weekly from 14 days back through 31 days ahead gives seven dates: days -14, -7, 0, 7, 14, 21
    // and 28. The past ones are expected as well.
    for (QDate occurrence = dbToday.addDays(-14); occurrence <= dbToday.addDays(31); occurrence = occurrence.addDays(7))
        expected.push_back(occurrence);
    EXPECT_EQ(forecastDatesOf(def), expected);
}

namespace {

// One edit of the definition. It holds the SET clause with its bound parameters, the forecast
// dates expected afterwards, a column with the value every pending row must then hold, and the
// TRFLAG the database leaves right after the edit.
struct DefinitionEdit : NamedCase
{
    const char* set;
    QVariantMap params;
    std::vector<QDate> dates;
    const char* column;
    QVariant value;
    int flagAfterEdit; // 0 edited, 3 amounts changed, 2 schedule changed
};

// The monthly bill's occurrences with a 90-day horizon from 5 January, which edits that leave the
// schedule alone must keep.
const std::vector<QDate> kMonthly{QDate(2025, 1, 10), QDate(2025, 2, 10), QDate(2025, 3, 10)};

// The expected flag comes from the database whatever TRFLAG the SET clause writes itself, as the
// amount and account cases show. A start of 31 December falls on 28 February in the shorter month.
// The letter 'B' turns the bill into one every 14 days, seven dates up to 4 April.
const DefinitionEdit definitionEdits[] = {
    // the program turns the flag to 0 when an edit starts
    {"amount", "TRDACC01CREAA = 75, TRFLAG = 0", {}, kMonthly, "TRDACC01CREAA", 75.0, 3},
    // a writer that keeps the flag of a generated definition: the database notices the change
    {"account", "TRDACC01CREAA = 0, TRDACC02CREAA = 50, TRFLAG = 1", {}, kMonthly, "TRDACC02CREAA", 50.0, 3},
    {"category", "TRCAT1 = 12", {}, kMonthly, "TRCAT1", 12, 0},
    {"type", "TRTYPEID = 1", {}, kMonthly, "TRTYPE", QStringLiteral("I"), 0},
    {"comment", "TRRMK = 'Rent, new lease'", {}, kMonthly, "TRRMK", QStringLiteral("Rent, new lease"), 0},
    {"start_date", "TRDATE = :d", {{QStringLiteral("d"), QDate(2025, 1, 20)}},
     {QDate(2025, 1, 20), QDate(2025, 2, 20), QDate(2025, 3, 20)}, "TRDACC01CREAA", 50.0, 2},
    {"start_date_as_the_client_stores_it", "TRDATE = :d, TRFLAG = 2, TRORDER = NULL",
     {{QStringLiteral("d"), QDate(2024, 12, 31)}},
     {QDate(2024, 12, 31), QDate(2025, 1, 31), QDate(2025, 2, 28), QDate(2025, 3, 31)}, "TRCAT1", 951, 2},
    {"schedule_letter", "TRST = 'B'", {},
     {QDate(2025, 1, 10), QDate(2025, 1, 24), QDate(2025, 2, 7), QDate(2025, 2, 21), QDate(2025, 3, 7),
      QDate(2025, 3, 21), QDate(2025, 4, 4)},
     "TRDACC01CREAA", 50.0, 2},
};

// Runs the test below once for each entry of definitionEdits.
class DefinitionEdits : public ForecastGeneration, public ::testing::WithParamInterface<DefinitionEdit>
{
};

} // namespace

TEST_P(DefinitionEdits, ReplaceTheForecastRowsNotYetActivatedWithoutDuplicates)
{
    const DefinitionEdit& e = GetParam();
    const int def = monthlyBill();
    generate(today);
    ASSERT_EQ(forecastDatesOf(def), kMonthly);

    // The definition's id is added to each case's own parameters, because a SET clause may bind :d
    // as well.
    QVariantMap params = e.params;
    params.insert(QStringLiteral("def"), def);
    exec(QStringLiteral("UPDATE TRANSACTIONS SET %1 WHERE TRID = :def").arg(QLatin1String(e.set)), params);
    const QString flag = QStringLiteral("SELECT TRFLAG FROM TRANSACTIONS WHERE TRID = :def");
    // The flag is read before the next run, because that run sets it back to 1.
    EXPECT_EQ(value(flag, {{QStringLiteral("def"), def}}).toInt(), e.flagAfterEdit);
    generate(today);
    EXPECT_EQ(value(flag, {{QStringLiteral("def"), def}}).toInt(), 1) << "in step after the generation";
    // A second run shows that the replaced rows are neither replaced nor doubled again.
    generate(today);

    EXPECT_EQ(forecastDatesOf(def), e.dates);
    // The monthly bill is the only definition, so every forecast row in the table must belong to
    // it.
    EXPECT_EQ(count(QStringLiteral("TRST = '0'")), static_cast<int>(e.dates.size())) << "no stale or duplicate rows";
    const auto values = rows(QStringLiteral("SELECT %1, TRDATE, TRRECURDATE FROM TRANSACTIONS WHERE TRST = '0'")
                                 .arg(QLatin1String(e.column)));
    for (const QVariantList& r : values) {
        EXPECT_EQ(r[0].toString(), e.value.toString());
        EXPECT_EQ(r[1].toDate(), r[2].toDate());
    }
}

INSTANTIATE_TEST_SUITE_P(Edits, DefinitionEdits, ::testing::ValuesIn(definitionEdits),
                         CaseName());

TEST_F(ForecastGeneration, AChangedScheduleNeverDoublesAnActivatedOccurrence)
{
    const int def = monthlyBill();
    generate(today);
    const int february = forecastRowOn(def, QDate(2025, 2, 10));
    activate(february);

    // an earlier start would bring back January and February, which the payment of 10 February covers
    exec(QStringLiteral("UPDATE TRANSACTIONS SET TRDATE = '2024-11-10' WHERE TRID = :def"), {{QStringLiteral("def"), def}});
    // From 10 November 2024 the occurrences would be 10 November, 10 December, 10 January, 10
    // February and 10 March. Every one up to the activated 10 February is left out.
    generate(today);
    EXPECT_EQ(forecastDatesOf(def), std::vector<QDate>{QDate(2025, 3, 10)});
    EXPECT_EQ(count(QStringLiteral("TRRECURID = :def AND TRST = '1'"), {{QStringLiteral("def"), def}}), 1);

    // a later day of the month starts after the last payment
    exec(QStringLiteral("UPDATE TRANSACTIONS SET TRDATE = '2025-01-20' WHERE TRID = :def"), {{QStringLiteral("def"), def}});
    // From 20 January, 20 January still lies before the payment and is dropped, while 20 February
    // and 20 March come after it.
    generate(today);
    EXPECT_EQ(forecastDatesOf(def), (std::vector<QDate>{QDate(2025, 2, 20), QDate(2025, 3, 20)}));
    EXPECT_EQ(value(QStringLiteral("SELECT TRST FROM TRANSACTIONS WHERE TRID = :id"), {{QStringLiteral("id"), february}})
                  .toString(),
              QStringLiteral("1"));
}

TEST_F(ForecastGeneration, ADeletedForecastRowStaysDeletedAlsoAfterAContentChange)
{
    const int def = monthlyBill();
    generate(today);
    // The forecast row of 10 February is deleted by hand, and no later run may bring that
    // occurrence back.
    exec(QStringLiteral("DELETE FROM TRANSACTIONS WHERE TRID = :id"),
         {{QStringLiteral("id"), forecastRowOn(def, QDate(2025, 2, 10))}});

    generate(today);
    const std::vector<QDate> skipped{QDate(2025, 1, 10), QDate(2025, 3, 10)};
    EXPECT_EQ(forecastDatesOf(def), skipped);

    // An amount change replaces the remaining pending rows, yet the deleted occurrence stays out
    // and the two remaining rows take the new 60.
    exec(QStringLiteral("UPDATE TRANSACTIONS SET TRDACC01CREAA = 60 WHERE TRID = :def"), {{QStringLiteral("def"), def}});
    generate(today);
    EXPECT_EQ(forecastDatesOf(def), skipped);
    EXPECT_EQ(count(QStringLiteral("TRST = '0' AND TRDACC01CREAA = 60")), 2);
}

TEST_F(ForecastGeneration, AForecastRowEditedByHandStaysUntilItsDefinitionChanges)
{
    const int def = monthlyBill();
    generate(today);
    const int row = forecastRowOn(def, QDate(2025, 2, 10));
    exec(QStringLiteral("UPDATE TRANSACTIONS SET TRDATE = '2025-02-12', TRDACC01CREAA = 55 WHERE TRID = :id"),
         {{QStringLiteral("id"), row}});

    generate(today);
    // A run with no change to the definition leaves the hand-moved row on 12 February.
    EXPECT_EQ(value(QStringLiteral("SELECT TRDATE FROM TRANSACTIONS WHERE TRID = :id"), {{QStringLiteral("id"), row}})
                  .toDate(),
              QDate(2025, 2, 12));
    EXPECT_EQ(count(QStringLiteral("TRST = '0'")), 3);

    // An amount change of the definition replaces every pending row, the hand-edited one too,
    // which returns to 10 February with 70.
    exec(QStringLiteral("UPDATE TRANSACTIONS SET TRDACC01CREAA = 70 WHERE TRID = :def"), {{QStringLiteral("def"), def}});
    generate(today);
    EXPECT_EQ(forecastDatesOf(def), kMonthly);
    EXPECT_EQ(count(QStringLiteral("TRST = '0' AND TRDACC01CREAA = 70")), 3);
}

namespace {

// What the user changed on a forecast row by hand.
struct ForecastRowEdit : NamedCase
{
    // The SET clause applied to the 10 February forecast row.
    const char* set;
    const char* column; // a column the edit changed, and its value afterwards
    QVariant value;
};

// Each hand edit is tried with each change in keepingChanges, five times seven cases.
const ForecastRowEdit forecastRowEdits[] = {
    {"Amount", "TRDACC01CREAA = 55", "TRDACC01CREAA", 55.0},
    {"Date", "TRDATE = '2025-02-12', TRORDER = NULL", "TRDATE", QDate(2025, 2, 12)},
    {"Category", "TRCAT1 = 12", "TRCAT1", 12},
    {"Comment", "TRRMK = 'paid early'", "TRRMK", QStringLiteral("paid early")},
    {"AnotherAccount", "TRDACC01CREAA = 0, TRDACC02CREAA = 50", "TRDACC02CREAA", 50.0},
};

// Changes of the definition that are no reason to throw the user's edit away.
struct KeepingChange : NamedCase
{
    // Run after the hand edit; :def is bound only when it appears in the text.
    const char* sql;
};

const KeepingChange keepingChanges[] = {
    {"CommentOfTheDefinition", "UPDATE TRANSACTIONS SET TRRMK = 'Rent, new lease' WHERE TRID = :def"},
    {"CategoryOfTheDefinition", "UPDATE TRANSACTIONS SET TRCAT1 = 13 WHERE TRID = :def"},
    {"NothingAtAll", "UPDATE TRANSACTIONS SET TRFLAG = 0 WHERE TRID = :def"},
    // the account moves shift the amount columns of the definition and of every forecast row
    {"AccountMovedUp", "EXECUTE PROCEDURE UPDOWN_ACCOUNT(2, '1', 1)"},
    {"AccountDragged", "EXECUTE PROCEDURE CHANGEGRIDORDER('1', 1, 3)"},
    {"AccountInsertedBefore", "INSERT INTO ACCOUNTS (ACTYPE, ACNAME, ACORDERINGRID) VALUES ('1', 'New', 1)"},
    {"OtherAccountDeleted", "DELETE FROM ACCOUNTS WHERE ACNAME = 'Spare'"},
};

class ForecastRowEdits : public ForecastGeneration,
                         public ::testing::WithParamInterface<std::tuple<ForecastRowEdit, KeepingChange>>
{
protected:
    // The row's content as the user sees it: date, budget category, comment, and what it takes
    // from the two accounts the money is on, by name (wherever their slots are now).
    QVariantList contentOf(int id)
    {
        const QVariantMap key{{QStringLiteral("id"), id}};
        QVariantList content = rows(QStringLiteral("SELECT TRDATE, TRCAT1, TRRMK FROM TRANSACTIONS WHERE TRID = :id"), key).front();
        // Bank and Savings are read by name, Bank first. Each account's ACORDERINGRID picks its
        // amount column, zero-padded to two digits, so slot 1 gives TRDACC01CREAA.
        for (const QVariantList& account : rows(QStringLiteral("SELECT ACNAME, ACORDERINGRID FROM ACCOUNTS WHERE ACTYPE = '1' "
                                                               "AND ACNAME IN ('Bank', 'Savings') ORDER BY ACNAME"))) {
            const QString column = QStringLiteral("TRDACC%1CREAA").arg(account[1].toInt(), 2, 10, QLatin1Char('0'));
            // COALESCE reads an empty amount column as 0, so a moved amount compares equal whether
            // the old slot holds NULL or 0.
            content << account[0].toString()
                    << value(QStringLiteral("SELECT COALESCE(%1, 0) FROM TRANSACTIONS WHERE TRID = :id").arg(column), key);
        }
        return content;
    }
};

} // namespace

TEST_P(ForecastRowEdits, AreKeptUntilTheDefinitionsAmountsOrScheduleChange)
{
    const auto& [edit, change] = GetParam();
    // Spare is the account that the OtherAccountDeleted case removes.
    for (const char* name : {"Bank", "Savings", "Spare"})
        exec(QStringLiteral("INSERT INTO ACCOUNTS (ACTYPE, ACNAME) VALUES ('1', :n)"), {{QStringLiteral("n"), QString::fromLatin1(name)}});
    const int def = monthlyBill(); // 50 from the bank (slot 1), category 951
    generate(today);
    // The 10 February row is edited by hand, and the 10 March row is left as generated for
    // comparison.
    const int edited = forecastRowOn(def, QDate(2025, 2, 10));
    const int untouched = forecastRowOn(def, QDate(2025, 3, 10));
    exec(QStringLiteral("UPDATE TRANSACTIONS SET %1 WHERE TRID = :id").arg(QLatin1String(edit.set)), {{QStringLiteral("id"), edited}});
    // Amounts are read by account name, so a change that only moves account slots still compares
    // equal with this snapshot.
    const QVariantList mine = contentOf(edited);
    // The edit must have taken effect, or the survival check below would pass without testing
    // anything.
    ASSERT_EQ(value(QStringLiteral("SELECT %1 FROM TRANSACTIONS WHERE TRID = :id").arg(QLatin1String(edit.column)),
                    {{QStringLiteral("id"), edited}}),
              edit.value);

    const QString sql = QLatin1String(change.sql);
    exec(sql, sql.contains(QLatin1String(":def")) ? QVariantMap{{QStringLiteral("def"), def}} : QVariantMap{});
    // Taken before the runs. The definition's TRDATE is its start of 10 January, so only the
    // entries after the date are compared with the untouched row.
    const QVariantList definitionNow = contentOf(def);
    generate(today);
    // Two runs, so that a replacement made only by the second run would also show.
    generate(today);

    EXPECT_EQ(contentOf(edited), mine) << "the user's edit survives";
    EXPECT_EQ(count(QStringLiteral("TRST = '0' AND TRRECURID = :def"), {{QStringLiteral("def"), def}}), 3) << "nothing doubled";
    // the row nobody edited follows the definition (its date stays the occurrence's)
    const QVariantList follows = contentOf(untouched);
    EXPECT_EQ(follows.mid(1), definitionNow.mid(1));
    EXPECT_EQ(follows[0].toDate(), QDate(2025, 3, 10));

    // a new amount in the definition reaches every pending row, the edited one too
    exec(QStringLiteral("UPDATE TRANSACTIONS SET TRDACC%1CREAA = 80 WHERE TRID = :def")
             .arg(value(QStringLiteral("SELECT ACORDERINGRID FROM ACCOUNTS WHERE ACNAME = 'Bank'")).toInt(), 2, 10, QLatin1Char('0')),
         {{QStringLiteral("def"), def}});
    // Bank's current slot gives the column of the new amount, since the keeping change may have
    // moved it.
    generate(today);
    EXPECT_EQ(contentOf(edited).mid(1), contentOf(def).mid(1));
    // forecastDatesOf reads TRDATE, so this also shows that the hand-edited row is back on its
    // occurrence date.
    EXPECT_EQ(forecastDatesOf(def), kMonthly);
}

INSTANTIATE_TEST_SUITE_P(Cases, ForecastRowEdits,
                         ::testing::Combine(::testing::ValuesIn(forecastRowEdits), ::testing::ValuesIn(keepingChanges)),
                         [](const ::testing::TestParamInfo<std::tuple<ForecastRowEdit, KeepingChange>>& info) {
                             // Names join both case names, for example AmountThenAccountMovedUp.
                             return std::string(std::get<0>(info.param).name) + "Then" + std::get<1>(info.param).name;
                         });

TEST_F(ForecastGeneration, AnAccountMoveIsNoEditOfTheDefinition)
{
    for (const char* name : {"Bank", "Savings"})
        exec(QStringLiteral("INSERT INTO ACCOUNTS (ACTYPE, ACNAME) VALUES ('1', :n)"), {{QStringLiteral("n"), QString::fromLatin1(name)}});
    const int def = monthlyBill();
    generate(today);
    const QString flag = QStringLiteral("SELECT TRFLAG FROM TRANSACTIONS WHERE TRID = :def");
    ASSERT_EQ(value(flag, {{QStringLiteral("def"), def}}).toInt(), 1);
    // This moves the bank out of slot 1; the check below finds the 50 in TRDACC02CREAA afterwards.
    exec(QStringLiteral("EXECUTE PROCEDURE UPDOWN_ACCOUNT(1, '1', 0)"));
    EXPECT_EQ(value(flag, {{QStringLiteral("def"), def}}).toInt(), 1) << "still in step";
    EXPECT_EQ(count(QStringLiteral("TRST = '0' AND TREDITED = 1")), 0) << "no forecast row counts as edited";
    // Four rows: the definition 'D' and its three forecast rows, each with the amount moved to
    // slot 2 and nothing left in slot 1.
    EXPECT_EQ(count(QStringLiteral("TRST IN ('0', 'D') AND TRDACC02CREAA = 50 AND COALESCE(TRDACC01CREAA, 0) = 0")), 4);
}

TEST_F(ForecastGeneration, LaterRunsExtendTheForecastAndKeepDueRows)
{
    const int def = monthlyBill();
    generate(today);
    // Ids of the first run's rows, used to show that the later run keeps these rows instead of
    // recreating them.
    std::set<int> firstIds;
    for (const ScheduledRow& row : forecastOf(def))
        firstIds.insert(row.id);

    generate(QDate(2025, 3, 20)); // through 18 June
    // forecastOf orders by occurrence date, so the first three entries are the rows of January to
    // March, now all in the past.
    const auto forecast = forecastOf(def);
    std::vector<QDate> dates;
    for (const ScheduledRow& row : forecast)
        dates.push_back(row.date);
    EXPECT_EQ(dates, (std::vector<QDate>{QDate(2025, 1, 10), QDate(2025, 2, 10), QDate(2025, 3, 10), QDate(2025, 4, 10),
                                         QDate(2025, 5, 10), QDate(2025, 6, 10)}));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(firstIds.count(forecast[i].id)) << "the rows already generated are kept";
}

namespace {

struct HorizonCase : NamedCase
{
    // The raw text of RecurringHorizonDays, written with an UPDATE of PARAMS instead of through
    // setHorizon.
    const char* text;
    std::vector<QDate> dates; // weekly from 10 January 2025, today 5 January
};

class HorizonParameter : public ForecastGeneration, public ::testing::WithParamInterface<HorizonCase>
{
};

// 31 days from 5 January reach 5 February, which takes in four weekly dates.
const std::vector<QDate> kFourWeeks{QDate(2025, 1, 10), QDate(2025, 1, 17), QDate(2025, 1, 24), QDate(2025, 1, 31)};

// 10 days reach 15 January, one date, and 14.7 days reach past 17 January, two dates. Empty and
// non-numeric text give the same four weeks as 31, and a negative value gives no forecast at all.
const HorizonCase horizonCases[] = {
    {"TenDays", "10", {QDate(2025, 1, 10)}},
    {"FractionOfADay", "14.7", {QDate(2025, 1, 10), QDate(2025, 1, 17)}},
    {"ThirtyOneDays", "31", kFourWeeks},
    {"EmptyMeansTheDefault", "", kFourWeeks},
    {"TextMeansTheDefault", "soon", kFourWeeks},
    {"NegativeMeansNone", "-5", {}},
};

} // namespace

TEST_P(HorizonParameter, DecidesHowFarTheForecastReaches)
{
    exec(QStringLiteral("UPDATE PARAMS SET PADATA = :t WHERE PANAME = 'RecurringHorizonDays'"),
         {{QStringLiteral("t"), QString::fromLatin1(GetParam().text)}});
    const int def = addDefinition(QStringLiteral("A"), QDate(2025, 1, 10), {{kAmount, 1.0}});
    generate(today);
    EXPECT_EQ(forecastDatesOf(def), GetParam().dates);
}

INSTANTIATE_TEST_SUITE_P(Values, HorizonParameter, ::testing::ValuesIn(horizonCases),
                         CaseName());

TEST_F(ForecastGeneration, AShorterHorizonDropsTheRowsBeyondItAndALongerOneBringsThemBack)
{
    setHorizon(QStringLiteral("31"));
    const int def = addDefinition(QStringLiteral("A"), QDate(2025, 1, 10), {{kAmount, 1.0}});
    generate(today);
    ASSERT_EQ(forecastDatesOf(def), kFourWeeks);

    // 10 days from 5 January reach 15 January, so the rows of 17, 24 and 31 January go, and the
    // longer horizon brings them back.
    setHorizon(QStringLiteral("10"));
    generate(today);
    EXPECT_EQ(forecastDatesOf(def), std::vector<QDate>{QDate(2025, 1, 10)});

    setHorizon(QStringLiteral("31"));
    generate(today);
    EXPECT_EQ(forecastDatesOf(def), kFourWeeks);
}

TEST_F(ForecastGeneration, ADeletedDefinitionTakesOnlyItsPendingForecastRowsAlong)
{
    const int bill = monthlyBill();
    // 'F' from 15 January yields only 15 January within the horizon, so its rows are easy to tell
    // apart from the bill's.
    const int other = addDefinition(QStringLiteral("F"), QDate(2025, 1, 15), {{kAmount, 300.0}});
    // A forecast row added by hand without TRRECURID must survive the deletion of a definition.
    const int byHand = addRow(QStringLiteral("0"), QDate(2025, 2, 1), {{kAmount, 9.0}});
    generate(today);
    const int paid = forecastRowOn(bill, QDate(2025, 1, 10));
    // The bill's January occurrence becomes actual before the bill is deleted.
    activate(paid);

    exec(QStringLiteral("DELETE FROM TRANSACTIONS WHERE TRID = :def"), {{QStringLiteral("def"), bill}});
    generate(today);

    EXPECT_TRUE(forecastOf(bill).empty());
    // The activated row remains actual after its definition is gone.
    EXPECT_EQ(count(QStringLiteral("TRID = :id AND TRST = '1'"), {{QStringLiteral("id"), paid}}), 1);
    EXPECT_EQ(forecastDatesOf(other), std::vector<QDate>{QDate(2025, 1, 15)});
    EXPECT_EQ(count(QStringLiteral("TRID = :id AND TRST = '0'"), {{QStringLiteral("id"), byHand}}), 1);
}

TEST_F(ForecastGeneration, ForecastBalancesContinueFromTheActualOnes)
{
    // The actual rows are inserted out of date order (20 January before 3 January), and one lies
    // after today, so the balances must follow the dates and not the insertion order.
    addRow(QStringLiteral("1"), QDate(2025, 1, 1), {{QStringLiteral("TRTYPEID"), 9}, {QStringLiteral("TRDACC01DEBAA"), 1000.0}});
    addRow(QStringLiteral("1"), QDate(2025, 1, 20), {{QStringLiteral("TRCACC01CREAA"), 120.0}});
    addRow(QStringLiteral("1"), QDate(2025, 1, 3), {{QStringLiteral("TRIACC02DEBAA"), 40.0}});
    exec(QStringLiteral("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES"));
    monthlyBill();
    // A type-1 'B' definition starting before today, so its first forecast row is already past
    // when generated.
    addDefinition(QStringLiteral("B"), QDate(2025, 1, 3),
                  {{QStringLiteral("TRTYPEID"), 1}, {QStringLiteral("TRDACC02DEBAA"), 800.0}});
    generate(today);

    // Every new forecast row is marked for the light recalculation.
    EXPECT_EQ(count(QStringLiteral("TRST = '0' AND TRRECALCSOFT > 0")), count(QStringLiteral("TRST = '0'")));
    exec(QStringLiteral("EXECUTE PROCEDURE RECALCULATE_TR_BALANCES_SOFT"));
    expectBalancesMatchSums();
    // After the light run, no row keeps a recalculation mark.
    EXPECT_EQ(count(QStringLiteral("TRRECALC <> 0 OR TRRECALCSOFT <> 0")), 0);

    // an edit of a definition: the replaced rows are picked up by the light run as well
    exec(QStringLiteral("UPDATE TRANSACTIONS SET TRDACC01CREAA = 65 WHERE TRST = 'D'"));
    exec(QStringLiteral("UPDATE TRANSACTIONS SET TRDATE = '2025-01-04' WHERE TRST = 'B'"));
    generate(today);
    exec(QStringLiteral("EXECUTE PROCEDURE RECALCULATE_TR_BALANCES_SOFT"));
    expectBalancesMatchSums();
}
