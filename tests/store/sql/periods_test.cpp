// Year items and the calendar-to-fiscal period table.
#include "schema_fixture.h"
#include "store/SharedQueries.h"

#include <QDate>

namespace {

using Periods = SchemaFixture;

// Returns the PXFIFY and PXFIPN pair for a calendar year and month, or an empty list when
// PERIODS_XREF has no such row, so a missing row fails the comparison instead of reading out of
// range.
QVariantList fiscal(SchemaFixture& f, int year, int month)
{
    const auto r = f.rows("SELECT PXFIFY, PXFIPN FROM PERIODS_XREF WHERE PXFY = :y AND PXPN = :m",
                          {{"y", year}, {"m", month}});
    return r.empty() ? QVariantList() : r.front();
}

} // namespace

TEST_F(Periods, PopulateTitlesCoversEveryYearInUseAndTheOneAsked)
{
    const int thisYear = QDate::currentDate().year();
    // A 2019 transaction and a 2017 budget row put those years in use; POPULATE_TITLES is then
    // asked for two years past today, and the second call with NULL must add nothing twice.
    exec("INSERT INTO TRANSACTIONS (TRST, TRTYPEID, TRDATE) VALUES ('1', 2, '2019-06-15')");
    exec("INSERT INTO BUDGET (BSTYPE, BSFY, BSPN, BSCAT1, BSAA) VALUES ('E', 2017, 13, 951, 1)");
    exec("EXECUTE PROCEDURE POPULATE_TITLES(:y)", {{"y", thisYear + 2}});
    exec("EXECUTE PROCEDURE POPULATE_TITLES(NULL)"); // again: nothing doubles

    // Every year from 2017, the earliest in use, through thisYear + 2 must have 13 'FY' rows, 13
    // cross references and one 'FZ' row, and no 'FY' row may come before 2017.
    for (int year = 2017; year <= thisYear + 2; ++year) {
        EXPECT_EQ(count("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'FY' AND TIORDER = :y", {{"y", year}}), 13) << year;
        EXPECT_EQ(count("SELECT COUNT(DISTINCT TIDSC30) FROM TITLES WHERE TITYPE = 'FY' AND TIORDER = :y", {{"y", year}}), 1)
            << "one label per year for the year lists";
        EXPECT_EQ(count("SELECT COUNT(*) FROM PERIODS_XREF WHERE PXFY = :y", {{"y", year}}), 13) << year;
        EXPECT_EQ(count("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'FZ' AND TIORDER = :y", {{"y", year}}), 1) << year;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'FY' AND TIORDER < 2017"), 0);
    // With the default YearBegins of 1, calendar and fiscal periods coincide, period 13 included.
    EXPECT_EQ(fiscal(*this, 2019, 6), (QVariantList{2019, 6}));
    EXPECT_EQ(fiscal(*this, 2019, 13), (QVariantList{2019, 13}));
    // The 'FY' row of 2019 is selected by TISYS = 6 and its TIDSC60 must read June 2019.
    EXPECT_EQ(value("SELECT TIDSC60 FROM TITLES WHERE TITYPE = 'FY' AND TIORDER = 2019 AND TISYS = 6").toString(),
              "June 2019");
}

TEST_F(Periods, FiscalYearBeginningInJulyIsNamedByTheYearItEnds)
{
    exec("INSERT INTO TRANSACTIONS (TRST, TRTYPEID, TRDATE) VALUES ('1', 2, '2024-03-01')");
    exec("EXECUTE PROCEDURE SET_PARAM('YearBegins', '7', 0)");
    // UPDATE_FYSCAL_YEAR runs after SET_PARAM so the cross references follow the new YearBegins.
    exec("EXECUTE PROCEDURE UPDATE_FYSCAL_YEAR");

    // With YearBegins 7, month m of year y maps to period m - 6 of y + 1 when m is 7 or more and
    // to m + 6 of y otherwise: July 2024 is 2025/1, January 2025 is 2025/7, June 2024 is 2024/12,
    // while period 13 stays 13 of its own year.
    EXPECT_EQ(fiscal(*this, 2024, 7), (QVariantList{2025, 1}));
    EXPECT_EQ(fiscal(*this, 2024, 12), (QVariantList{2025, 6}));
    EXPECT_EQ(fiscal(*this, 2025, 1), (QVariantList{2025, 7}));
    EXPECT_EQ(fiscal(*this, 2024, 6), (QVariantList{2024, 12}));
    EXPECT_EQ(fiscal(*this, 2024, 13), (QVariantList{2024, 13}));
    EXPECT_EQ(value("SELECT TIDSC30 FROM TITLES WHERE TITYPE = 'FZ' AND TIORDER = 2025").toString(),
              "2025 (Jul 2024 - Jun 2025)");
    // the calendar months of the last year in use have their fiscal year
    const int lastYear = std::max(2024, QDate::currentDate().year());
    EXPECT_EQ(count("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'FZ' AND TIORDER = :y", {{"y", lastYear + 1}}), 1);

    // Returning YearBegins to 1 must restore the identity mapping and drop the month range from
    // the 'FZ' label.
    exec("EXECUTE PROCEDURE SET_PARAM('YearBegins', '1', 0)");
    exec("EXECUTE PROCEDURE UPDATE_FYSCAL_YEAR");
    EXPECT_EQ(fiscal(*this, 2024, 7), (QVariantList{2024, 7}));
    EXPECT_EQ(value("SELECT TIDSC30 FROM TITLES WHERE TITYPE = 'FZ' AND TIORDER = 2025").toString(), "2025");
}

TEST_F(Periods, SetParamStoresParametersAndSharedOptions)
{
    // A last argument of 0 writes to PARAMS, creating a name not seen before.
    exec("EXECUTE PROCEDURE SET_PARAM('RecurringHorizonDays', '45', 0)");
    exec("EXECUTE PROCEDURE SET_PARAM('NewOption', 'x', 0)");
    EXPECT_EQ(value("SELECT PADATA FROM PARAMS WHERE PANAME = 'RecurringHorizonDays'").toString(), "45");
    EXPECT_EQ(value("SELECT PADATA FROM PARAMS WHERE PANAME = 'NewOption'").toString(), "x");

    // A last argument of 1 stores the value as a 'GO' row in TITLES, name in TIDSC60 and value in
    // TIDSC30, with TISYNC set to 1.
    exec("EXECUTE PROCEDURE SET_PARAM('WeekStart', 'Monday', 1)");
    EXPECT_EQ(rows("SELECT TIDSC30, TISYNC FROM TITLES WHERE TITYPE = 'GO' AND TIDSC60 = 'WeekStart'"),
              (std::vector<QVariantList>{{"Monday", 1}}));
    // TISYNC is cleared first, so the next check shows that a later write through SET_PARAM sets
    // it to 1 again.
    exec("UPDATE TITLES SET TISYNC = 0 WHERE TITYPE = 'GO'");
    exec("EXECUTE PROCEDURE SET_PARAM('WeekStart', 'Sunday', 0)"); // a shared option keeps its place
    EXPECT_EQ(rows("SELECT TIDSC30, TISYNC FROM TITLES WHERE TITYPE = 'GO' AND TIDSC60 = 'WeekStart'"),
              (std::vector<QVariantList>{{"Sunday", 1}}));
    // The shared option never lands in PARAMS.
    EXPECT_EQ(count("SELECT COUNT(*) FROM PARAMS WHERE PANAME = 'WeekStart'"), 0);
    // An empty name must raise an error whose text is not empty.
    EXPECT_FALSE(errorOf("EXECUTE PROCEDURE SET_PARAM('', 'x', 0)").text().isEmpty());
}

TEST_F(Periods, OneNameHasOneValueBetweenSetParamAndTheParameterList)
{
    // Collects every row of SharedQueries::params() whose first column equals the name, so a name
    // listed twice shows up as two entries.
    const auto listed = [this](const QString& name) {
        std::vector<QVariantList> found;
        for (const QVariantList& r : rows(SharedQueries::params()))
            if (r.value(0).toString() == name)
                found.push_back(r);
        return found;
    };
    // a parameter that becomes an option shared with the mobile client leaves PARAMS
    exec("EXECUTE PROCEDURE SET_PARAM('RecurringHorizonDays', '60', 1)");
    // Setting with 1 moves an existing parameter out of PARAMS, and SCHEDULE_HORIZON_DAYS must
    // then read the shared value.
    EXPECT_EQ(count("SELECT COUNT(*) FROM PARAMS WHERE PANAME = 'RecurringHorizonDays'"), 0);
    EXPECT_EQ(listed("RecurringHorizonDays"), (std::vector<QVariantList>{{"RecurringHorizonDays", "60"}}));
    EXPECT_EQ(value("SELECT SCHEDULE_HORIZON_DAYS() FROM RDB$DATABASE").toInt(), 60);

    // a database that holds both rows: the list shows the shared option, as SET_PARAM writes it
    exec("INSERT INTO PARAMS (PANAME, PADATA) VALUES ('Theme', 'Light')");
    // Both rows are inserted directly, bypassing SET_PARAM, so PARAMS and TITLES hold different
    // values for Theme.
    exec("INSERT INTO TITLES (TITYPE, TIDSC60, TIDSC30) VALUES ('GO', 'Theme', 'Dark')");
    EXPECT_EQ(listed("Theme"), (std::vector<QVariantList>{{"Theme", "Dark"}}));
    // With a 'GO' row present, SET_PARAM with 0 is expected to update that row and remove the
    // PARAMS copy, leaving one listed value.
    exec("EXECUTE PROCEDURE SET_PARAM('Theme', 'Blue', 0)");
    EXPECT_EQ(listed("Theme"), (std::vector<QVariantList>{{"Theme", "Blue"}}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM PARAMS WHERE PANAME = 'Theme'"), 0);
    // a plain parameter stays in PARAMS and in the list once
    exec("EXECUTE PROCEDURE SET_PARAM('YearBegins', '4', 0)");
    EXPECT_EQ(listed("YearBegins"), (std::vector<QVariantList>{{"YearBegins", "4"}}));
}
