// Moving definitions, forecast and actual rows among the rows of their date.
#include "schedule_fixture.h"

#include <QDate>

namespace {

// Adds a caller for the UPDOWN_TRANSACTION procedure and a reader of the list order of one kind of
// row.
class UpDown : public ScheduleFixture
{
protected:
    // Returns the first column of the procedure's result. The tests read 1 as "swapped with a
    // neighbour" and 0 as "nothing moved".
    int move(int id, const QString& st, int upDown)
    {
        return exec(QStringLiteral("EXECUTE PROCEDURE UPDOWN_TRANSACTION(:id, :st, :ud)"),
                    {{QStringLiteral("id"), id}, {QStringLiteral("st"), st}, {QStringLiteral("ud"), upDown}})
            .value(0)
            .toInt();
    }

    // Keys of one kind in list order.
    std::vector<int> listOrder(const QString& st)
    {
        // Any kind other than '0' (forecast) and '1' (actual) is sorted as a definition, by its
        // TRDATERECUR start date rather than TRDATE.
        const bool definitions = st != QLatin1String("0") && st != QLatin1String("1");
        std::vector<int> ids;
        // TRORDER orders the rows within one date, and TRID breaks ties so the list is stable even
        // when orders are equal.
        for (const QVariantList& r :
             rows(QStringLiteral("SELECT TRID FROM TRANSACTIONS WHERE TRST = :st ORDER BY %1, TRORDER, TRID")
                      .arg(definitions ? QStringLiteral("TRDATERECUR") : QStringLiteral("TRDATE")),
                  {{QStringLiteral("st"), st}}))
            ids.push_back(r[0].toInt());
        return ids;
    }

    // Passed as :ud, so 1 moves a row up and 0 moves it down.
    static constexpr int Up = 1;
    static constexpr int Down = 0;
};

} // namespace

TEST_F(UpDown, DefinitionsSwapWithinTheirStartDateOnly)
{
    // rent and phone start on the same date, gym starts later, and the "A" definition is another
    // kind on rent's date.
    const int rent = addDefinition(QStringLiteral("D"), QDate(2025, 1, 1), {{QStringLiteral("TRDACC01CREAA"), 900.0}});
    const int phone = addDefinition(QStringLiteral("D"), QDate(2025, 1, 1), {{QStringLiteral("TRDACC01CREAA"), 40.0}});
    const int gym = addDefinition(QStringLiteral("D"), QDate(2025, 1, 5), {{QStringLiteral("TRDACC01CREAA"), 30.0}});
    addDefinition(QStringLiteral("A"), QDate(2025, 1, 1), {{QStringLiteral("TRDACC01CREAA"), 5.0}});
    // Before any move, the order of adding decides the order within Jan 1: rent, then phone.
    ASSERT_EQ(listOrder(QStringLiteral("D")), (std::vector<int>{rent, phone, gym}));

    EXPECT_EQ(move(phone, QStringLiteral("D"), Up), 1);
    EXPECT_EQ(listOrder(QStringLiteral("D")), (std::vector<int>{phone, rent, gym}));
    EXPECT_EQ(move(phone, QStringLiteral("D"), Up), 0) << "the first row";
    // rent is the last definition of Jan 1, and gym on Jan 5 is not a neighbour it may swap with.
    EXPECT_EQ(move(rent, QStringLiteral("D"), Down), 0) << "the next definition starts on another date";
    EXPECT_EQ(move(gym, QStringLiteral("D"), Up), 0);
    EXPECT_EQ(move(gym, QStringLiteral("D"), Down), 0) << "the last row";
    EXPECT_EQ(move(phone, QStringLiteral("D"), Down), 1);
    EXPECT_EQ(listOrder(QStringLiteral("D")), (std::vector<int>{rent, phone, gym}));
    // rent is a "D" definition, so naming kind "A" finds no row to move.
    EXPECT_EQ(move(rent, QStringLiteral("A"), Down), 0) << "a key given with another kind moves nothing";
}

TEST_F(UpDown, ActualRowsSwapAndTheirBalancesFollow)
{
    // The opening row on Jan 1 gives the Jan 2 rows a preceding row on another date, which limits
    // how far c can climb.
    addRow(QStringLiteral("1"), QDate(2025, 1, 1), {{QStringLiteral("TRDACC01DEBAA"), 1000.0}});
    const int a = addRow(QStringLiteral("1"), QDate(2025, 1, 2), {{QStringLiteral("TRDACC01CREAA"), 10.0}});
    const int b = addRow(QStringLiteral("1"), QDate(2025, 1, 2), {{QStringLiteral("TRCACC01CREAA"), 20.0}});
    const int c = addRow(QStringLiteral("1"), QDate(2025, 1, 2), {{QStringLiteral("TRDACC02DEBAA"), 30.0}});
    addRow(QStringLiteral("0"), QDate(2025, 2, 1), {{QStringLiteral("TRDACC01CREAA"), 5.0}});
    // Stores balances before any move, so the test can see which rows the swap marks.
    exec(QStringLiteral("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES"));

    EXPECT_EQ(move(c, QStringLiteral("1"), Up), 1);
    // A swap of b and c marks both rows for a soft recalculation of their balances.
    EXPECT_EQ(count(QStringLiteral("TRID IN (:b, :c) AND TRRECALCSOFT > 0"), {{QStringLiteral("b"), b}, {QStringLiteral("c"), c}}),
              2);
    EXPECT_EQ(move(c, QStringLiteral("1"), Up), 1);
    const std::vector<int> order = listOrder(QStringLiteral("1"));
    // order[0] is the Jan 1 row. c climbed from third to first among the Jan 2 rows.
    EXPECT_EQ(std::vector<int>(order.begin() + 1, order.end()), (std::vector<int>{c, a, b}));
    EXPECT_EQ(move(c, QStringLiteral("1"), Up), 0) << "the row before is on another date";

    // After the soft recalculation, the stored balances must agree with sums worked out from the
    // new order.
    exec(QStringLiteral("EXECUTE PROCEDURE RECALCULATE_TR_BALANCES_SOFT"));
    expectBalancesMatchSums();
}

TEST_F(UpDown, ForecastRowsMoveAmongTheForecastOfTheirDate)
{
    const int first = addRow(QStringLiteral("0"), QDate(2025, 2, 1), {{QStringLiteral("TRDACC01CREAA"), 5.0}});
    const int second = addRow(QStringLiteral("0"), QDate(2025, 2, 1), {{QStringLiteral("TRDACC01CREAA"), 7.0}});
    // This actual row shares the forecasts' date, but a forecast move only counts forecast rows.
    addRow(QStringLiteral("1"), QDate(2025, 2, 1), {{QStringLiteral("TRDACC01DEBAA"), 100.0}});

    EXPECT_EQ(move(first, QStringLiteral("0"), Down), 1);
    EXPECT_EQ(listOrder(QStringLiteral("0")), (std::vector<int>{second, first}));
    // first is now the last forecast of Feb 1, so Down returns 0 even though an actual row is on
    // the same date.
    EXPECT_EQ(move(first, QStringLiteral("0"), Down), 0);
    exec(QStringLiteral("EXECUTE PROCEDURE RECALCULATE_TR_BALANCES_SOFT"));
    expectBalancesMatchSums();
}
