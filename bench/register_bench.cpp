// Opening the transactions register with "All" on the large database, until its rows can be
// scrolled: the query build (the register, its five filter lists, the place restored), the table
// model over the rows with one screen of cells read, and the grand totals of the footers. Beside
// it the floor: the same statement with the same values fetched through the Firebird layer alone,
// measured in the same run. Then a pass of the cursor over every row, which must not read the
// database again.
#include "LargeDatabase.h"

#include "shell/Settings.h"
#include "store/DataModule.h"
#include "store/dataset/Dataset.h"
#include "store/dataset/DatasetModel.h"
#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"
#include "transactions/register/RegisterColumns.h"
#include "transactions/register/RegisterQuery.h"
#include "transactions/register/RegisterTotals.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

std::map<std::string, double> meanSeconds;
std::map<std::string, double> rowCounts;

struct Register
{
    std::unique_ptr<Tdm> module;
    Register()
    {
        Settings::instance().roundAmounts = 0;
        module = std::make_unique<Tdm>();
        module->open(LargeDatabase::copy(QStringLiteral("register.mdb")));
    }
    static Register& instance()
    {
        static Register bench;
        return bench;
    }
};

RegisterFilter allDates()
{
    RegisterFilter filter;
    filter.dateFrom = DateWindow::earliest();
    return filter;
}

// The floor: the register's statement, as the build writes it, through DbStatement and DbCursor.
void floor(benchmark::State& state, const std::string& name, SubtotalChoice subtotals)
{
    Tdm& module = *Register::instance().module;
    RegisterQuery query(module);
    query.rewrite(allDates(), subtotals);
    const QString sql = module.qTransactions()->selectSql();
    const QVariantMap values{{QStringLiteral("DateFrom"), DateWindow::earliest()},
                             {QStringLiteral("DateThru"), DateWindow::thru(QDate::currentDate())}};
    const auto fetch = [&] {
        DbTransaction read(module.database(), DbTransaction::Mode::ReadOnly);
        DbStatement statement(read, sql);
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            statement.bind(it.key(), it.value());
        auto cursor = statement.open();
        const std::vector<QVariantList> fetched = cursor->fetchAll();
        benchmark::DoNotOptimize(fetched.data());
        cursor.reset();
        read.commit();
        return fetched.size();
    };
    fetch(); // the file's pages in the cache, as for the register after its first opening
    double total = 0;
    int runs = 0;
    size_t rows = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        rows = fetch();
        total += static_cast<double>(timer.nsecsElapsed()) / 1e9;
        ++runs;
    }
    meanSeconds[name] = total / std::max(1, runs);
    rowCounts[name] = static_cast<double>(rows);
    state.counters["rows"] = static_cast<double>(rows);
}

// What the register does to open: the build, the model over the rows and one screen of cells,
// the footers.
void open(benchmark::State& state, const std::string& name, SubtotalChoice subtotals)
{
    Tdm& module = *Register::instance().module;
    RegisterQuery(module).build(allDates(), subtotals); // warm, as the floor is
    double total = 0;
    int runs = 0;
    int rows = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        RegisterQuery(module).build(allDates(), subtotals);
        DatasetModel model(module.qTransactions());
        model.setColumns(RegisterColumns::fields());
        const int last = model.rowCount() - 1;
        for (int row = std::max(0, last - 40); row <= last; ++row) {
            for (int column = 0; column < model.columnCount(); ++column)
                benchmark::DoNotOptimize(model.index(row, column).data());
        }
        const auto actual = RegisterTotals::footerValues(RegisterTotals::read(module, false));
        const auto projected = RegisterTotals::footerValues(RegisterTotals::read(module, true));
        benchmark::DoNotOptimize(actual.size() + projected.size());
        rows = model.rowCount();
        total += static_cast<double>(timer.nsecsElapsed()) / 1e9;
        ++runs;
    }
    meanSeconds[name] = total / std::max(1, runs);
    rowCounts[name] = rows;
    state.counters["rows"] = rows;
}

void BM_RegisterFloorWeekly(benchmark::State& state)
{
    floor(state, "floor weekly", {true, false});
}

void BM_RegisterOpenWeekly(benchmark::State& state)
{
    open(state, "open weekly", {true, false});
}

void BM_RegisterFloorPlain(benchmark::State& state)
{
    floor(state, "floor plain", {});
}

void BM_RegisterOpenPlain(benchmark::State& state)
{
    open(state, "open plain", {});
}

// Moving the cursor over every row and reading a screen at each page: memory only.
void BM_RegisterScrollEveryRow(benchmark::State& state)
{
    Tdm& module = *Register::instance().module;
    RegisterQuery(module).build(allDates(), {true, false});
    Dataset* records = module.qTransactions();
    records->afterScroll = nullptr; // the cursor alone, without the posting rules' bookkeeping
    DatasetModel model(records);
    model.setColumns(RegisterColumns::fields());
    for (auto _ : state) {
        for (records->first(); !records->atEnd(); records->next()) {
            if (records->currentRow() % 40 == 0)
                benchmark::DoNotOptimize(model.index(records->currentRow(), 1).data());
        }
    }
    state.counters["rows"] = records->rowCount();
}

BENCHMARK(BM_RegisterFloorWeekly)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RegisterOpenWeekly)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RegisterFloorPlain)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RegisterOpenPlain)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RegisterScrollEveryRow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

struct Summary
{
    ~Summary()
    {
        for (const char* kind : {"weekly", "plain"}) {
            const std::string open = std::string("open ") + kind, floor = std::string("floor ") + kind;
            if (meanSeconds.count(open) && meanSeconds.count(floor))
                std::printf("register open (%s subtotals) / fetch floor: %.2f (target <= 1.5), %.0f rows\n",
                            kind == std::string("weekly") ? "weekly" : "no", meanSeconds[open] / meanSeconds[floor],
                            rowCounts[open]);
        }
    }
} summary;

} // namespace
