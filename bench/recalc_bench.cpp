// Running-balance recalculation on the large database, beside the engine's own set-based
// computation of the same balances (window functions writing the same columns) as the floor.
#include "LargeDatabase.h"

#include "store/db/Database.h"
#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

// Filled by timed() and read by Summary at exit.
std::map<std::string, double> meanSeconds;

// One connection and one transaction object, used by every benchmark in this file. run and number
// both commit through tr before returning.
struct Bench
{
    std::unique_ptr<Database> db;
    std::unique_ptr<DbTransaction> tr;
    Bench()
    {
        db = Database::attach(LargeDatabase::copy(QStringLiteral("recalc.mdb")));
        tr = std::make_unique<DbTransaction>(*db, DbTransaction::Mode::ReadWrite);
    }
    void run(const QString& sql)
    {
        DbStatement st(*tr, sql);
        st.execute();
        tr->commit();
    }
    double number(const QString& sql)
    {
        DbStatement st(*tr, sql);
        auto c = st.open();
        c->fetch();
        const double v = c->value(0).toDouble();
        // The cursor is released before the commit.
        c.reset();
        tr->commit();
        return v;
    }
    static Bench& instance()
    {
        static Bench bench;
        return bench;
    }
};

// Balances wiped without marks, so both ways must write every row.
const QString Invalidate = QStringLiteral(
    "EXECUTE BLOCK AS BEGIN\n"
    "  RDB$SET_CONTEXT('USER_TRANSACTION', 'TALLICOR_RAW', '1');\n"
    "  UPDATE TRANSACTIONS SET TRBALDEB = NULL, TRBALCRE = NULL, TRBALANCE = NULL, TRBALREIM = NULL,\n"
    "    TRBALSPEC = NULL, TRBALINV = NULL WHERE TRST IN ('0', '1');\n"
    "END");

// The same balances by window functions over the rows and the opening balances (which count on
// their date before that day's rows; these all lie before the last actual row).
const QString WindowFloor = QStringLiteral(
    "EXECUTE BLOCK AS BEGIN\n"
    "  RDB$SET_CONTEXT('USER_TRANSACTION', 'TALLICOR_RAW', '1');\n"
    "  MERGE INTO TRANSACTIONS T USING (\n"
    "    SELECT ID AS TRID,\n"
    "      SUM(D) OVER (ORDER BY K, DT, P, ORD, ID) AS DEB,\n"
    "      SUM(C) OVER (ORDER BY K, DT, P, ORD, ID) AS CRE,\n"
    "      -SUM(RE) OVER (ORDER BY K, DT, P, ORD, ID) AS REIM,\n"
    "      -SUM(SP) OVER (ORDER BY K, DT, P, ORD, ID) AS SPEC,\n"
    "      SUM(I) OVER (ORDER BY K, DT, P, ORD, ID) AS INV\n"
    "    FROM (\n"
    "      SELECT TRID AS ID, IIF(TRST = '1', 0, 1) AS K, TRDATE AS DT, 1 AS P, TRORDER AS ORD,\n"
    "        COALESCE(TRDACCAA, 0) AS D, COALESCE(TRCACCAA, 0) AS C, COALESCE(TRIACCAA, 0) AS I,\n"
    "        IIF(TRTYPE = 'R', COALESCE(TRDACCAA, 0) + COALESCE(TRCACCAA, 0), 0) AS RE,\n"
    "        IIF(TRTYPE = 'S', COALESCE(TRDACCAA, 0) + COALESCE(TRCACCAA, 0), 0) AS SP\n"
    "      FROM TRANSACTIONS WHERE TRST IN ('0', '1')\n"
    "      UNION ALL\n"
    "      SELECT NULL, 0, OPDATE, 0, 0, OPDEB, OPCRE, OPINV, 0, 0 FROM V_OPENING_BALANCES) W) S\n"
    "  ON T.TRID = S.TRID\n"
    "  WHEN MATCHED THEN UPDATE SET TRBALDEB = S.DEB, TRBALCRE = S.CRE, TRBALANCE = S.DEB + S.CRE,\n"
    "    TRBALREIM = S.REIM, TRBALSPEC = S.SPEC, TRBALINV = S.INV, TRRECALC = 0, TRRECALCSOFT = 0;\n"
    "END");

// Weighting TRBALANCE by TRID mod 97 makes balances placed on the wrong rows change the sum, which
// a plain total would not show.
const QString Checksum = QStringLiteral(
    "SELECT SUM(TRBALANCE * MOD(TRID, 97)) + SUM(TRBALREIM) + SUM(TRBALSPEC) + SUM(TRBALINV) FROM TRANSACTIONS "
    "WHERE TRST IN ('0', '1')");

// Written by the floor benchmark and compared by the full one, so it holds a real value only if
// the floor runs first, as registered.
double floorChecksum = 0;

void timed(benchmark::State& state, const std::string& name, const QString& prepare, const QString& work)
{
    Bench& b = Bench::instance();
    // One untimed run first, so neither side is measured with a cold page cache.
    if (!prepare.isEmpty())
        b.run(prepare);
    // The untimed pass also leaves every row written once before the first timed run.
    b.run(work);
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!prepare.isEmpty())
            b.run(prepare);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        b.run(work);
        // Only the work statement and its commit are measured.
        total += static_cast<double>(timer.nsecsElapsed()) / 1e9;
        ++runs;
    }
    meanSeconds[name] = total / std::max(1, runs);
    // Counted after the runs, with the same TRST filter that both ways write.
    state.counters["rows"] = b.number(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRST IN ('0', '1')"));
}

void BM_FullRecalculationFloor(benchmark::State& state)
{
    timed(state, "floor", Invalidate, WindowFloor);
    floorChecksum = Bench::instance().number(Checksum);
}

void BM_FullRecalculation(benchmark::State& state)
{
    timed(state, "full", Invalidate, QStringLiteral("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES"));
    const double mine = Bench::instance().number(Checksum);
    // Tolerance is 1e-3 of the floor's size, but never below 1e-3. For a floor of 5,000,000 it is
    // 5,000; for 0.2 it is 0.001. If the floor did not run, floorChecksum stays 0.
    state.counters["same_as_floor"] = std::abs(mine - floorChecksum) < 1e-3 * std::max(1.0, std::abs(floorChecksum)) ? 1 : 0;
}

// One amount of a row in the last week changes, then the light run.
void BM_LightRecalculationLastWeek(benchmark::State& state)
{
    // Adds 1 to one amount of the first row, by date and order, within the last seven days of
    // actual rows. It runs before every pass, so the amount grows once per run.
    const QString touch = QStringLiteral(
        "UPDATE TRANSACTIONS SET TRDACC01CREAA = COALESCE(TRDACC01CREAA, 0) + 1 WHERE TRID = ("
        "SELECT FIRST 1 TRID FROM TRANSACTIONS WHERE TRST = '1' AND TRDATE >= "
        "(SELECT MAX(TRDATE) - 6 FROM TRANSACTIONS WHERE TRST = '1') ORDER BY TRDATE, TRORDER)");
    timed(state, "light", touch, QStringLiteral("EXECUTE PROCEDURE RECALCULATE_TR_BALANCES_SOFT"));
}

BENCHMARK(BM_FullRecalculationFloor)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_FullRecalculation)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_LightRecalculationLastWeek)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

struct Summary
{
    ~Summary()
    {
        if (meanSeconds.count("full") && meanSeconds.count("floor"))
            std::printf("full recalculation / window-function floor: %.2f (target <= 2)\n",
                        meanSeconds["full"] / meanSeconds["floor"]);
        // Printed as a percentage. For example, 30 ms against 3,000 ms prints 1.00%.
        if (meanSeconds.count("light") && meanSeconds.count("full"))
            std::printf("light recalculation / full recalculation: %.2f%% (target < 2%%)\n",
                        100.0 * meanSeconds["light"] / meanSeconds["full"]);
    }
} summary;

} // namespace
