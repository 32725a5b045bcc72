// Rebuilding the net worth of three years and both savings dashboards on the large database,
// each beside its floor measured in the same run: one grouped aggregate over the same
// transactions (every row up to the last quarter end for the net worth, the fiscal year for
// savings by month, the twelve years for savings by year). The rebuilds read the monthly sums;
// two more figures show what keeping them costs: a rebuild after one row was edited (its month
// worked out again) and one with every month to work out (a new or upgraded database).
#include "BenchTiming.h"
#include "LargeDatabase.h"

#include "dashboards/NetWorth.h"
#include "dashboards/SavingsDashboard.h"
#include "shell/Settings.h"
#include "store/DataModule.h"
#include "store/dataset/MemTable.h"
#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"

#include <QDate>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

using BenchTiming::meanSeconds;
using BenchTiming::rowCounts;
using BenchTiming::measure;

// One copy, opened once and shared by all eight benchmarks, so the edits and stale marks written
// by some benchmarks remain for those that run after them.
struct Data
{
    std::unique_ptr<Tdm> module;
    int year = 0;
    Data()
    {
        module = std::make_unique<Tdm>();
        module->open(LargeDatabase::copy(QStringLiteral("networth.mdb")));
        const QVariantMap last = module->selectOne(QStringLiteral(
            "SELECT EXTRACT(YEAR FROM MAX(TRDATE)) AS Y FROM TRANSACTIONS WHERE TRST = '1'"));
        // One year before the last year with TRST '1' rows. If that last year is 2024, year is
        // 2023, and the net worth floor runs from 1900-01-01 through 2024-12-31.
        year = last.value(QStringLiteral("Y")).toInt() - 1;
        // Runs once, before any benchmark times anything.
        module->executeProcedure(QStringLiteral("POPULATE_TITLES"), {{QStringLiteral("PYEAR"), QVariant()}},
                                 {QStringLiteral("PYEAR")});
    }
    static Data& instance()
    {
        static Data data;
        return data;
    }
};

// Returns the number of groups per type, fiscal year, period and category, read on a read-only
// transaction of its own.
size_t groupedAggregate(Tdm& module, const QDate& from, const QDate& thru)
{
    DbTransaction read(module.database(), DbTransaction::Mode::ReadOnly);
    DbStatement statement(read, QStringLiteral(
        "SELECT TRTYPE, TRFY, TRPN, TRCAT1, SUM(COALESCE(TRDACCAA, 0)), SUM(COALESCE(TRCACCAA, 0)), "
        "SUM(COALESCE(TRIACCAA, 0)) FROM TRANSACTIONS WHERE TRST = '1' AND TRDATE >= :F AND TRDATE <= :T "
        "GROUP BY TRTYPE, TRFY, TRPN, TRCAT1"));
    statement.bind(QStringLiteral("F"), from);
    statement.bind(QStringLiteral("T"), thru);
    auto cursor = statement.open();
    const auto rows = cursor->fetchAll();
    benchmark::DoNotOptimize(rows.data());
    // The cursor is released before the transaction commits.
    cursor.reset();
    read.commit();
    return rows.size();
}

void BM_NetWorthFloor(benchmark::State& state)
{
    Data& d = Data::instance();
    measure(state, "networth floor",
            [&] { return groupedAggregate(*d.module, QDate(1900, 1, 1), QDate(d.year + 1, 12, 31)); });
}

void BM_NetWorthRebuild(benchmark::State& state)
{
    Data& d = Data::instance();
    NetWorth sheet;
    NetWorth::Options all;
    all.loans = all.manual = all.investments = all.accounts = all.zeroLines = true;
    measure(state, "networth", [&] {
        sheet.rebuild(*d.module, d.year, all, 2);
        const NetWorth::Balances total = sheet.sideTotal(0);
        // Reading one total makes the rebuild's totals part of the measured work.
        benchmark::DoNotOptimize(total.data());
        return sheet.table()->rowCount();
    });
}

// One edit before each rebuild: a note on a row of the chosen year, which marks its month.
void BM_NetWorthRebuildAfterEdit(benchmark::State& state)
{
    Data& d = Data::instance();
    NetWorth sheet;
    NetWorth::Options all;
    all.loans = all.manual = all.investments = all.accounts = all.zeroLines = true;
    // Chosen once, before timing: the highest TRID among TRST '1' rows of the chosen year.
    const int row = d.module->selectOne(QStringLiteral("SELECT MAX(TRID) AS ID FROM TRANSACTIONS WHERE TRST = '1' AND TRFY = :Y"),
                                        {{"Y", d.year}})
                        .value(QStringLiteral("ID"))
                        .toInt();
    int edits = 0;
    measure(state, "networth edit", [&] {
        // The counter makes each note different, so every update really changes the row. The write
        // is timed together with the rebuild.
        d.module->executeWrite(QStringLiteral("UPDATE TRANSACTIONS SET TRRMK = :RMK WHERE TRID = :ID"),
                               {{"RMK", QStringLiteral("Edit %1").arg(++edits)}, {"ID", row}});
        sheet.rebuild(*d.module, d.year, all, 2);
        return sheet.table()->rowCount();
    });
}

// Every month to work out, as in a database that has never had its sums.
void BM_NetWorthRebuildAllMonths(benchmark::State& state)
{
    Data& d = Data::instance();
    NetWorth sheet;
    NetWorth::Options all;
    all.loans = all.manual = all.investments = all.accounts = all.zeroLines = true;
    measure(state, "networth all months", [&] {
        // Inserted inside the timed lambda, so each of the three runs starts with the marker
        // present.
        d.module->executeWrite(QStringLiteral("INSERT INTO MONTH_SUMS_STALE (MSYM) VALUES (-1)"));
        sheet.rebuild(*d.module, d.year, all, 2);
        return sheet.table()->rowCount();
    });
}

void BM_SavingsByMonthFloor(benchmark::State& state)
{
    Data& d = Data::instance();
    // Limited to the chosen year, the same span that savings by month rebuilds.
    measure(state, "month floor",
            [&] { return groupedAggregate(*d.module, QDate(d.year, 1, 1), QDate(d.year, 12, 31)); });
}

void BM_SavingsByMonthRebuild(benchmark::State& state)
{
    Data& d = Data::instance();
    SavingsDashboard months(SavingsDashboard::Span::Months);
    measure(state, "month", [&] {
        months.rebuild(*d.module, d.year, {}, QDate(d.year + 1, 6, 15), 2, 2);
        return months.table()->rowCount();
    });
}

void BM_SavingsByYearFloor(benchmark::State& state)
{
    Data& d = Data::instance();
    // Twelve years, from year − 11 through year. For 2023 that is 2012 through 2023.
    measure(state, "year floor",
            [&] { return groupedAggregate(*d.module, QDate(d.year - 11, 1, 1), QDate(d.year, 12, 31)); });
}

void BM_SavingsByYearRebuild(benchmark::State& state)
{
    Data& d = Data::instance();
    SavingsDashboard years(SavingsDashboard::Span::Years);
    measure(state, "year", [&] {
        // Starts at year − 11, the same first year as its floor.
        years.rebuild(*d.module, d.year - 11, {}, QDate(d.year + 1, 6, 15), 2, 2);
        return years.table()->rowCount();
    });
}

BENCHMARK(BM_NetWorthFloor)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_NetWorthRebuild)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_NetWorthRebuildAfterEdit)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_NetWorthRebuildAllMonths)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SavingsByMonthFloor)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_SavingsByMonthRebuild)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_SavingsByYearFloor)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_SavingsByYearRebuild)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

struct Summary
{
    ~Summary()
    {
        struct Line
        {
            const char* work;
            const char* floor;
            const char* name;
            const char* target;
        };
        // The edit and all-months figures are divided by the net worth floor too, and carry no
        // target.
        const Line lines[] = {{"networth", "networth floor", "net worth of three years", " (target <= 2)"},
                              {"month", "month floor", "savings by month", " (target <= 2)"},
                              {"year", "year floor", "savings by year", " (target <= 2)"},
                              {"networth edit", "networth floor", "net worth after one edit", ""},
                              {"networth all months", "networth floor", "net worth with every month to work out", ""}};
        for (const Line& l : lines) {
            if (meanSeconds.count(l.work) && meanSeconds.count(l.floor))
                std::printf("%s rebuild %.1f ms / grouped aggregate floor %.1f ms: %.2f%s, %.0f rows\n", l.name,
                            meanSeconds[l.work] * 1000, meanSeconds[l.floor] * 1000,
                            meanSeconds[l.work] / meanSeconds[l.floor], l.target, rowCounts[l.work]);
        }
    }
} summary;

} // namespace
