// Rebuilding the net worth of three years and both savings dashboards on the large database,
// each beside its floor measured in the same run: one grouped aggregate over the same
// transactions (every row up to the last quarter end for the net worth, the fiscal year for
// savings by month, the twelve years for savings by year).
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
        year = last.value(QStringLiteral("Y")).toInt() - 1;
        module->executeProcedure(QStringLiteral("POPULATE_TITLES"), {{QStringLiteral("PYEAR"), QVariant()}},
                                 {QStringLiteral("PYEAR")});
    }
    static Data& instance()
    {
        static Data data;
        return data;
    }
};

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
        benchmark::DoNotOptimize(total.data());
        return sheet.table()->rowCount();
    });
}

void BM_SavingsByMonthFloor(benchmark::State& state)
{
    Data& d = Data::instance();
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
    measure(state, "year floor",
            [&] { return groupedAggregate(*d.module, QDate(d.year - 11, 1, 1), QDate(d.year, 12, 31)); });
}

void BM_SavingsByYearRebuild(benchmark::State& state)
{
    Data& d = Data::instance();
    SavingsDashboard years(SavingsDashboard::Span::Years);
    measure(state, "year", [&] {
        years.rebuild(*d.module, d.year - 11, {}, QDate(d.year + 1, 6, 15), 2, 2);
        return years.table()->rowCount();
    });
}

BENCHMARK(BM_NetWorthFloor)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_NetWorthRebuild)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_SavingsByMonthFloor)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_SavingsByMonthRebuild)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_SavingsByYearFloor)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_SavingsByYearRebuild)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

struct Summary
{
    ~Summary()
    {
        const std::pair<const char*, const char*> pairs[] = {
            {"networth", "networth floor"}, {"month", "month floor"}, {"year", "year floor"}};
        const char* names[] = {"net worth of three years", "savings by month", "savings by year"};
        for (int i = 0; i < 3; ++i) {
            const auto& [work, floor] = pairs[i];
            if (meanSeconds.count(work) && meanSeconds.count(floor))
                std::printf("%s rebuild %.1f ms / grouped aggregate floor %.1f ms: %.2f (target <= 2), %.0f rows\n",
                            names[i], meanSeconds[work] * 1000, meanSeconds[floor] * 1000,
                            meanSeconds[work] / meanSeconds[floor], rowCounts[work]);
        }
    }
} summary;

} // namespace
