// What the database derives and enforces when a transaction row is stored.
#include "schema_fixture.h"

#include <QDate>

namespace {

using TransactionRules = SchemaFixture;

// Reads the derived columns of one transaction into a map keyed by column name; names must stay in
// the SELECT's column order, and an unknown TRID yields an empty map whose lookups give invalid
// QVariants.
QVariantMap row(SchemaFixture& f, int id)
{
    const auto result = f.rows(QStringLiteral("SELECT TRTYPE, TRFY, TRPN, TRWEEK, TRORDER, TRDACCAA, TRCACCAA, TRIACCAA, "
                                              "TRRECALC, TRRECALCSOFT, TRDATERECUR FROM TRANSACTIONS WHERE TRID = :id"),
                               {{QStringLiteral("id"), id}});
    if (result.empty())
        return {};
    const QStringList names{"TRTYPE",   "TRFY",     "TRPN",     "TRWEEK",       "TRORDER",    "TRDACCAA",
                            "TRCACCAA", "TRIACCAA", "TRRECALC", "TRRECALCSOFT", "TRDATERECUR"};
    QVariantMap map;
    for (int i = 0; i < names.size(); ++i)
        map.insert(names[i], result.front().value(i));
    return map;
}

// Returns TRORDER of every row with the given TRST and date in TRID order, which is insertion
// order, showing the place each insert received.
std::vector<int> orders(SchemaFixture& f, const QString& st, const QDate& date)
{
    std::vector<int> result;
    for (const auto& r : f.rows(QStringLiteral("SELECT TRORDER FROM TRANSACTIONS WHERE TRST = :st AND TRDATE = :d "
                                               "ORDER BY TRID"),
                                {{QStringLiteral("st"), st}, {QStringLiteral("d"), date}}))
        result.push_back(r.value(0).toInt());
    return result;
}

} // namespace

TEST_F(TransactionRules, DateTypeAndNetAmountsAreDerived)
{
    struct Case
    {
        int type;
        QDate date;
        QString letter;
        int year, month, week;
    };
    // Each case pairs a type id with the expected letter, fiscal year, month and ISO week; the
    // dates sit at year edges and on 29 February.
    const Case cases[] = {
        {1, QDate(2024, 12, 30), "I", 2024, 12, 1}, // ISO week 1 of 2025 begins on 30 December 2024
        {8, QDate(2021, 1, 3), "R", 2021, 1, 53},   // still ISO week 53 of 2020
        {10, QDate(2025, 6, 15), "A", 2025, 6, 24},
        {7, QDate(2024, 2, 29), "S", 2024, 2, 9},
    };
    for (const Case& c : cases) {
        // Every case uses the same amounts: the TRDACC columns net to 100 - 30.5 = 69.5, TRCACC to
        // 0 - 12.25 = -12.25 and TRIACC to 7, and the null TRDACC03DEBAA leaves the total at 69.5
        // instead of making it null.
        const int id = insertTransaction("1", c.type, c.date, std::nullopt,
                                         {{"TRDACC01DEBAA", 100.0}, {"TRDACC02CREAA", 30.5}, {"TRCACC30CREAA", 12.25},
                                          {"TRIACC15DEBAA", 7.0}, {"TRDACC03DEBAA", QVariant()}});
        const QVariantMap r = row(*this, id);
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(r["TRTYPE"].toString(), c.letter);
        EXPECT_EQ(r["TRFY"].toInt(), c.year);
        EXPECT_EQ(r["TRPN"].toInt(), c.month);
        EXPECT_EQ(r["TRWEEK"].toInt(), c.week);
        EXPECT_DOUBLE_EQ(r["TRDACCAA"].toDouble(), 69.5);
        EXPECT_DOUBLE_EQ(r["TRCACCAA"].toDouble(), -12.25);
        EXPECT_DOUBLE_EQ(r["TRIACCAA"].toDouble(), 7.0);
    }
}

TEST_F(TransactionRules, TypeLetterFollowsTheTypeItem)
{
    // a letter sent by the client is replaced by the item's class; an unknown type keeps it
    const int expense = exec("INSERT INTO TRANSACTIONS (TRST, TRTYPEID, TRTYPE, TRDATE) VALUES ('1', 2, 'I', "
                             "'2024-03-01') RETURNING TRID")
                            .value(0)
                            .toInt();
    const int unknown = exec("INSERT INTO TRANSACTIONS (TRST, TRTYPEID, TRTYPE, TRDATE) VALUES ('1', 77, 'E', "
                             "'2024-03-01') RETURNING TRID")
                            .value(0)
                            .toInt();
    EXPECT_EQ(row(*this, expense)["TRTYPE"].toString(), "E");
    EXPECT_EQ(row(*this, unknown)["TRTYPE"].toString(), "E");

    // Marks are cleared first, so a set TRRECALC afterwards comes from editing the type item's
    // TICID, which must also reach the stored rows of that type.
    exec("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES");
    exec("UPDATE TITLES SET TICID = 'S' WHERE TITYPE = 'TR' AND TIID = 2");
    const QVariantMap after = row(*this, expense);
    EXPECT_EQ(after["TRTYPE"].toString(), "S");
    EXPECT_EQ(after["TRRECALC"].toInt(), 1) << "a new letter can move the special-project balance";
}

TEST_F(TransactionRules, RowWithoutOrderTakesTheNextPlaceOfItsDateAndKind)
{
    const QDate day(2024, 5, 10);
    // Without an order, each row takes one past the highest TRORDER among rows of the same TRST
    // and date: the two '1' rows get 1 and 2, while '0', 'D' and the next day each start at 1.
    insertTransaction("1", 2, day, std::nullopt);
    insertTransaction("1", 2, day, std::nullopt);
    insertTransaction("0", 2, day, std::nullopt);
    insertTransaction("D", 2, day, std::nullopt);
    insertTransaction("1", 2, day.addDays(1), std::nullopt);
    EXPECT_EQ(orders(*this, "1", day), (std::vector<int>{1, 2}));
    EXPECT_EQ(orders(*this, "0", day), (std::vector<int>{1}));
    EXPECT_EQ(orders(*this, "D", day), (std::vector<int>{1}));
    EXPECT_EQ(orders(*this, "1", day.addDays(1)), (std::vector<int>{1}));

    // a date change sends the row to the end of its new date
    const int moved = insertTransaction("1", 2, day.addDays(5), std::nullopt);
    // Setting TRORDER to NULL together with the new date gives the row the next place there, 3
    // after the two existing '1' rows.
    exec("UPDATE TRANSACTIONS SET TRDATE = :d, TRORDER = NULL WHERE TRID = :id",
         {{"d", day}, {"id", moved}});
    EXPECT_EQ(orders(*this, "1", day), (std::vector<int>{1, 2, 3}));
}

TEST_F(TransactionRules, TakingTheOrderOfAnExistingRowMovesTheRestDown)
{
    const QDate day(2024, 5, 10);
    const int a = insertTransaction("1", 2, day, 1);
    const int b = insertTransaction("1", 2, day, 2);
    const int c = insertTransaction("1", 2, day, 3);
    const int forecast = insertTransaction("0", 2, day, 2);
    const int nextDay = insertTransaction("1", 2, day.addDays(1), 2);

    // Inserting at the occupied order 2 moves b and c from 2 and 3 to 3 and 4; rows of another
    // TRST or date keep their order.
    const int inserted = insertTransaction("1", 2, day, 2);
    auto orderOf = [this](int id) { return value("SELECT TRORDER FROM TRANSACTIONS WHERE TRID = :id", {{"id", id}}).toInt(); };
    EXPECT_EQ(orderOf(a), 1);
    EXPECT_EQ(orderOf(inserted), 2);
    EXPECT_EQ(orderOf(b), 3);
    EXPECT_EQ(orderOf(c), 4);
    EXPECT_EQ(orderOf(forecast), 2) << "another kind keeps its order";
    EXPECT_EQ(orderOf(nextDay), 2) << "another date keeps its order";

    // an update that takes an occupied place does the same
    exec("UPDATE TRANSACTIONS SET TRDATE = :d, TRORDER = 1 WHERE TRID = :id", {{"d", day}, {"id", nextDay}});
    // Moving nextDay onto order 1 of day pushes all four rows there down by one.
    EXPECT_EQ(orderOf(nextDay), 1);
    EXPECT_EQ(orderOf(a), 2);
    EXPECT_EQ(orderOf(inserted), 3);
    EXPECT_EQ(orderOf(b), 4);
    EXPECT_EQ(orderOf(c), 5);
}

TEST_F(TransactionRules, MarksFollowChangesThatMoveBalances)
{
    const int id = insertTransaction("1", 2, QDate(2024, 1, 5), std::nullopt, {{"TRDACC01CREAA", 40.0}});
    EXPECT_EQ(row(*this, id)["TRRECALC"].toInt(), 1);
    EXPECT_EQ(row(*this, id)["TRRECALCSOFT"].toInt(), 2);
    exec("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES");

    struct Change
    {
        const char* what;
        const char* sql;
        bool marks;
    };
    // Changes apply one after another to the same row, which ends with TRST '0'; a remark,
    // category, highlight or an amount moved between columns of the same kind leaves the net
    // unchanged and must not mark, the rest must.
    const Change changes[] = {
        {"comment", "UPDATE TRANSACTIONS SET TRRMK = 'note' WHERE TRID = :id", false},
        {"category", "UPDATE TRANSACTIONS SET TRCAT1 = 951 WHERE TRID = :id", false},
        {"highlight", "UPDATE TRANSACTIONS SET TRHIGHLIGHT = 1 WHERE TRID = :id", false},
        {"amounts moved within the kind", "UPDATE TRANSACTIONS SET TRDACC02CREAA = 40, TRDACC01CREAA = 0 WHERE TRID = :id", false},
        {"amount", "UPDATE TRANSACTIONS SET TRDACC01CREAA = 41 WHERE TRID = :id", true},
        {"type letter", "UPDATE TRANSACTIONS SET TRTYPEID = 8 WHERE TRID = :id", true},
        {"date", "UPDATE TRANSACTIONS SET TRDATE = '2024-01-06', TRORDER = NULL WHERE TRID = :id", true},
        {"order", "UPDATE TRANSACTIONS SET TRORDER = 7 WHERE TRID = :id", true},
        {"kind", "UPDATE TRANSACTIONS SET TRST = '0' WHERE TRID = :id", true},
    };
    for (const Change& change : changes) {
        // The soft recalculation runs before every change and the row must be unmarked, so each
        // change is judged from a clean state.
        exec("EXECUTE PROCEDURE RECALCULATE_TR_BALANCES_SOFT");
        ASSERT_EQ(row(*this, id)["TRRECALC"].toInt(), 0);
        exec(change.sql, {{"id", id}});
        const QVariantMap r = row(*this, id);
        EXPECT_EQ(r["TRRECALC"].toInt() != 0, change.marks) << change.what;
        EXPECT_EQ(r["TRRECALCSOFT"].toInt() != 0, change.marks) << change.what;
    }

    // only a recalculation clears a mark
    exec("UPDATE TRANSACTIONS SET TRRECALC = 0, TRRECALCSOFT = 0 WHERE TRID = :id", {{"id", id}});
    // Writing 0 into both marks directly is expected to leave TRRECALC at 1 and TRRECALCSOFT
    // non-zero.
    EXPECT_EQ(row(*this, id)["TRRECALC"].toInt(), 1);
    EXPECT_NE(row(*this, id)["TRRECALCSOFT"].toInt(), 0);

    // scheduled definitions carry no balances and no marks
    const int definition = insertTransaction("D", 2, QDate(2024, 1, 5), std::nullopt, {{"TRDACC01CREAA", 40.0}});
    EXPECT_EQ(row(*this, definition)["TRRECALC"].toInt(), 0);
    EXPECT_EQ(row(*this, definition)["TRRECALCSOFT"].toInt(), 0);
}

TEST_F(TransactionRules, PositionsThatRowsLeaveAreRecorded)
{
    // Three rows in two TRST kinds; after the full recalculation RECALC_POINTS is empty, and a
    // remark-only edit must not add a point.
    const int first = insertTransaction("1", 2, QDate(2024, 1, 5), std::nullopt);
    const int second = insertTransaction("1", 2, QDate(2024, 1, 6), std::nullopt);
    const int forecast = insertTransaction("0", 2, QDate(2024, 2, 1), std::nullopt);
    exec("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES");
    EXPECT_EQ(count("SELECT COUNT(*) FROM RECALC_POINTS"), 0);

    exec("UPDATE TRANSACTIONS SET TRRMK = 'x' WHERE TRID = :id", {{"id", first}});
    EXPECT_EQ(count("SELECT COUNT(*) FROM RECALC_POINTS"), 0);
    exec("UPDATE TRANSACTIONS SET TRDATE = '2024-01-09', TRORDER = NULL WHERE TRID = :id", {{"id", first}});
    exec("DELETE FROM TRANSACTIONS WHERE TRID = :id", {{"id", second}});
    exec("UPDATE TRANSACTIONS SET TRST = '1' WHERE TRID = :id", {{"id", forecast}});
    // Each change records the position the row left: first its old date of 5 January, second the
    // date it was deleted from, and the forecast its old TRST '0' although it became '1'; RPTRID
    // order matches creation order.
    const auto points = rows("SELECT RPST, RPDATE, RPTRID FROM RECALC_POINTS ORDER BY RPTRID");
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0], (QVariantList{"1", QDate(2024, 1, 5), first}));
    EXPECT_EQ(points[1], (QVariantList{"1", QDate(2024, 1, 6), second}));
    EXPECT_EQ(points[2], (QVariantList{"0", QDate(2024, 2, 1), forecast}));
}

TEST_F(TransactionRules, EmptyDateIsRefusedAsAValidationErrorOfTrdate)
{
    // A null TRDATE must fail with the not-null code, name the column and show the null marker in
    // its text, and store nothing.
    const DbError error = errorOf("INSERT INTO TRANSACTIONS (TRST, TRTYPEID, TRDATE) VALUES ('1', 2, NULL)");
    EXPECT_TRUE(error.hasCode(DbError::NotNullViolation)) << error.text().toStdString();
    EXPECT_TRUE(error.text().contains("TRDATE"));
    EXPECT_TRUE(error.text().contains("*** null ***"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM TRANSACTIONS"), 0);
}

TEST_F(TransactionRules, BothKeyGeneratorsStayPastEveryStoredKey)
{
    // An explicit TRID of 5000 must move both GEN_TRID and GEN_TRANSACTIONS_ID past it, so the
    // next generated key lands above the stored row.
    exec("INSERT INTO TRANSACTIONS (TRID, TRST, TRTYPEID, TRDATE) VALUES (5000, '1', 2, '2024-01-01')");
    EXPECT_GT(value("SELECT NEXT VALUE FOR GEN_TRID FROM RDB$DATABASE").toLongLong(), 5000);
    EXPECT_GT(value("SELECT NEXT VALUE FOR GEN_TRANSACTIONS_ID FROM RDB$DATABASE").toLongLong(), 5000);
    const int generated = insertTransaction("1", 2, QDate(2024, 1, 1), std::nullopt);
    EXPECT_GT(generated, 5000);
}

TEST_F(TransactionRules, ScheduledDefinitionsAreListedByTheirStartDate)
{
    // TRDATERECUR of a 'D' row follows TRDATE on insert and when the date is updated.
    const int id = insertTransaction("D", 2, QDate(2024, 3, 31), std::nullopt);
    EXPECT_EQ(row(*this, id)["TRDATERECUR"].toDate(), QDate(2024, 3, 31));
    exec("UPDATE TRANSACTIONS SET TRDATE = '2024-04-30' WHERE TRID = :id", {{"id", id}});
    EXPECT_EQ(row(*this, id)["TRDATERECUR"].toDate(), QDate(2024, 4, 30));
    // a date the generation procedure sets itself is kept
    exec("UPDATE TRANSACTIONS SET TRDATERECUR = '2024-05-31' WHERE TRID = :id", {{"id", id}});
    EXPECT_EQ(row(*this, id)["TRDATERECUR"].toDate(), QDate(2024, 5, 31));
}

TEST_F(TransactionRules, LoanLinesAreNumberedPerLoanAndReturned)
{
    // Inserts one MORTGAGE_TERMS line for a loan id and returns the MTLNID the database assigned.
    auto insertLine = [this](int loan) {
        return exec("INSERT INTO MORTGAGE_TERMS (MTID, MTLNTYPE, MTDATE) VALUES (:loan, 1, '2024-01-01') "
                    "RETURNING MTLNID",
                    {{"loan", loan}})
            .value(0)
            .toInt();
    };
    // MTLNID counts within each MTID: loan 1 gets 1 and 2, loan 2 starts again at 1, and loan 1
    // then continues at 3.
    EXPECT_EQ(insertLine(1), 1);
    EXPECT_EQ(insertLine(1), 2);
    EXPECT_EQ(insertLine(2), 1);
    EXPECT_EQ(insertLine(1), 3);
}
