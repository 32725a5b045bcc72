// Rebuilding one fiscal year of the budget dashboard on the large database: the table of every
// line and month with its comparisons, every calculated figure and the thirteen footers. Beside
// it the floor: one grouped aggregate over the same transactions (the fiscal year and the year
// before it, which the comparisons read), measured in the same run. Then the peer: `hledger
// balance --monthly` over the same year of the same transactions exported as an hledger journal
// (skipped when hledger is not installed; `apt-get install hledger` provides it).
#include "BenchTiming.h"
#include "LargeDatabase.h"

#include "dashboards/BalanceSheet.h"
#include "shell/ParamList.h"
#include "shell/Settings.h"
#include "store/DataModule.h"
#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

using BenchTiming::meanSeconds;
using BenchTiming::rowCounts;
using BenchTiming::measure;
double medianRatio = 0;

struct Dashboard
{
    std::unique_ptr<Tdm> module;
    int year = 0;
    Dashboard()
    {
        Settings::instance().roundAmounts = 1;
        Settings::instance().roundRatios = 0;
        module = std::make_unique<Tdm>();
        module->open(LargeDatabase::copy(QStringLiteral("budget.mdb")));
        // the last full year of the data
        const QVariantMap last = module->selectOne(QStringLiteral(
            "SELECT EXTRACT(YEAR FROM MAX(TRDATE)) AS Y FROM TRANSACTIONS WHERE TRST = '1'"));
        year = last.value(QStringLiteral("Y")).toInt() - 1;
        module->executeProcedure(QStringLiteral("POPULATE_TITLES"), {{QStringLiteral("PYEAR"), QVariant()}},
                                 {QStringLiteral("PYEAR")});
    }
    static Dashboard& instance()
    {
        static Dashboard bench;
        return bench;
    }
};

// One grouped aggregate over the transactions the dashboard reads: the fiscal year and the year
// before it.
size_t readFloor(Dashboard& d)
{
    DbTransaction read(d.module->database(), DbTransaction::Mode::ReadOnly);
    DbStatement statement(read, QStringLiteral(
        "SELECT TRTYPE, TRFY, TRPN, TRCAT1, SUM(COALESCE(TRDACCAA, 0) + COALESCE(TRCACCAA, 0) + "
        "COALESCE(TRIACCAA, 0)) FROM TRANSACTIONS WHERE TRST = '1' AND TRDATE >= :F AND TRDATE < :T "
        "GROUP BY TRTYPE, TRFY, TRPN, TRCAT1"));
    statement.bind(QStringLiteral("F"), QDate(d.year - 1, 1, 1));
    statement.bind(QStringLiteral("T"), QDate(d.year + 1, 1, 1));
    auto cursor = statement.open();
    const auto rows = cursor->fetchAll();
    benchmark::DoNotOptimize(rows.data());
    cursor.reset();
    read.commit();
    return rows.size();
}

size_t rebuildDashboard(Dashboard& d, BalanceSheet& sheet)
{
    sheet.rebuild(*d.module, d.year, {});
    double check = 0;
    for (int month = 1; month <= 13; ++month)
        check += sheet.footer(month).sums.at(QStringLiteral("EXP_ACTUAL_AA"));
    benchmark::DoNotOptimize(check);
    return static_cast<size_t>(sheet.rowsOfGroup(1).size()) * 13;
}

// The floor and the rebuild take turns within each iteration, so that both see the same load on a
// shared machine; the ratio is the median of the iterations' ratios.
void BM_BudgetDashboardRebuildAgainstFloor(benchmark::State& state)
{
    Dashboard& d = Dashboard::instance();
    BalanceSheet sheet;
    readFloor(d);
    rebuildDashboard(d, sheet);
    std::vector<double> ratios;
    double floorTotal = 0;
    double rebuildTotal = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        readFloor(d);
        const double floorSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        timer.restart();
        rowCounts["rebuild"] = static_cast<double>(rebuildDashboard(d, sheet));
        const double rebuildSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        floorTotal += floorSeconds;
        rebuildTotal += rebuildSeconds;
        ratios.push_back(rebuildSeconds / floorSeconds);
    }
    std::sort(ratios.begin(), ratios.end());
    const double runs = static_cast<double>(std::max<size_t>(1, ratios.size()));
    meanSeconds["floor"] = floorTotal / runs;
    meanSeconds["rebuild"] = rebuildTotal / runs;
    medianRatio = ratios.empty() ? 0 : ratios[ratios.size() / 2];
    state.counters["floor_ms"] = meanSeconds["floor"] * 1000;
    state.counters["rebuild_ms"] = meanSeconds["rebuild"] * 1000;
    state.counters["ratio"] = medianRatio;
}

// Every actual transaction as an hledger entry: the category's posting by side, balanced by
// the accounts.
QString exportJournal(Tdm& module)
{
    const QString path = QStringLiteral(TALLICOR_BENCH_DIR "/budget-bench.journal");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return {};
    QTextStream out(&file);
    DbTransaction read(module.database(), DbTransaction::Mode::ReadOnly);
    DbStatement rows(read, QStringLiteral(
        "SELECT TRDATE, TRID, TRTYPE, COALESCE(TRCAT1, 0), COALESCE(TRDACCAA, 0) + COALESCE(TRCACCAA, 0) + "
        "COALESCE(TRIACCAA, 0) FROM TRANSACTIONS WHERE TRST = '1' ORDER BY TRDATE, TRORDER, TRID"));
    auto cursor = rows.open();
    while (cursor->fetch()) {
        const double amount = cursor->value(4).toDouble();
        if (amount == 0)
            continue;
        out << cursor->value(0).toDate().toString(Qt::ISODate) << " t" << cursor->value(1).toInt() << '\n'
            << "    budget:" << cursor->value(2).toString() << ':' << cursor->value(3).toInt() << "    "
            << QString::number(-amount, 'f', 2) << '\n'
            << "    assets:accounts\n\n";
    }
    cursor.reset();
    read.commit();
    return path;
}

void BM_HledgerBalanceMonthly(benchmark::State& state)
{
    const QString hledger = QStandardPaths::findExecutable(QStringLiteral("hledger"));
    if (hledger.isEmpty()) {
        state.SkipWithError("hledger is not installed (apt-get install hledger)");
        for (auto _ : state) {
        }
        return;
    }
    Dashboard& d = Dashboard::instance();
    static const QString journal = exportJournal(*d.module);
    const QStringList args = {QStringLiteral("-f"), journal, QStringLiteral("balance"), QStringLiteral("--monthly"),
                              QStringLiteral("-b"), QStringLiteral("%1-01-01").arg(d.year),
                              QStringLiteral("-e"), QStringLiteral("%1-01-01").arg(d.year + 1)};
    measure(state, "hledger", [&] {
        QProcess run;
        run.start(hledger, args);
        run.waitForFinished(-1);
        const QByteArray output = run.readAllStandardOutput();
        benchmark::DoNotOptimize(output.data());
        return output.count('\n');
    });
}

BENCHMARK(BM_BudgetDashboardRebuildAgainstFloor)->Unit(benchmark::kMillisecond)->Iterations(11)->UseRealTime();
BENCHMARK(BM_HledgerBalanceMonthly)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

struct Summary
{
    ~Summary()
    {
        if (meanSeconds.count("rebuild") && meanSeconds.count("floor"))
            std::printf("budget dashboard rebuild %.1f ms / grouped aggregate floor %.1f ms (means): median ratio "
                        "%.2f (target <= 2), %.0f dashboard rows\n",
                        meanSeconds["rebuild"] * 1000, meanSeconds["floor"] * 1000, medianRatio,
                        rowCounts["rebuild"]);
        if (meanSeconds.count("rebuild") && meanSeconds.count("hledger"))
            std::printf("hledger balance --monthly over the same year %.1f ms: %.1f times the dashboard rebuild "
                        "(target >= 10)\n",
                        meanSeconds["hledger"] * 1000, meanSeconds["hledger"] / meanSeconds["rebuild"]);
    }
} summary;

} // namespace
