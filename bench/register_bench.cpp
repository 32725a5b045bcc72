// Opening the transactions register with "All" on the large database, until its rows can be
// scrolled: the query build (the register and the place restored; the five filter lists are read
// only when a filter box is used, and are measured on their own), the table
// model over the rows with one screen of cells read, and the grand totals of the footers; and a
// filter change (the non-zero filter of one account) the same way.
//
// Beside them, measured in the same run, the floors of the same statements with the same values:
//   raw     the engine alone: the statement's cursor fetched row after row into its message
//           buffer, nothing converted (what no front-end over this engine can beat);
//   variant every value of every row converted to a QVariant, as a naive front-end keeps them.
// Then a pass of the cursor over every row, which must not read the database again.
#include "BenchTiming.h"
#include "LargeDatabase.h"

#include "reference/AccountKind.h"
#include "shell/Settings.h"
#include "store/DataModule.h"
#include "store/dataset/Dataset.h"
#include "store/dataset/DatasetModel.h"
#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"
#include "transactions/register/RegisterColumns.h"
#include "transactions/register/RegisterQuery.h"
#include "transactions/register/RegisterTotals.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

using BenchTiming::meanSeconds;
using BenchTiming::measure;
using BenchTiming::rowCounts;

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

// A filter click: only the rows with an amount in the first debit account, over all dates. The
// register re-reads its rows; the footers stay.
RegisterFilter oneAccount()
{
    RegisterFilter filter = allDates();
    filter.filterActive = true;
    filter.nonZeroPrefix = QStringLiteral("TRDACC01");
    return filter;
}

// The amount columns of a household's usual group: ten bank and cash accounts, five cards.
QStringList groupOfFifteen()
{
    QStringList columns;
    for (const auto& [kind, count] : {std::pair{AccountKind::Debit, 10}, std::pair{AccountKind::Credit, 5}}) {
        for (int slot = 1; slot <= count; ++slot)
            columns << AccountKinds::debitColumn(kind, slot) << AccountKinds::creditColumn(kind, slot);
    }
    return columns;
}

const QStringList& everyAccount()
{
    return AccountKinds::allAmountColumns();
}

enum class FloorKind { Raw, Variant };

// The register's statement, exactly as the build writes it and with the values it binds, run
// on a read transaction of its own.
size_t fetchFloor(const RegisterFilter& filter, SubtotalChoice subtotals, FloorKind kind, const QStringList& amounts)
{
    Tdm& module = *Register::instance().module;
    RegisterQuery(module).rewrite(filter, subtotals, amounts);
    Dataset& records = *module.qTransactions();
    const QString sql = records.selectSql();
    DbTransaction read(module.database(), DbTransaction::Mode::ReadOnly);
    DbStatement statement(read, sql);
    for (const QString& name : statement.parameterNames())
        statement.bind(name, records.param(name));
    auto cursor = statement.open();
    size_t rows = 0;
    if (kind == FloorKind::Raw) {
        while (cursor->fetch()) // fetchNext into the message buffer; no value is looked at
            ++rows;
    } else {
        const std::vector<QVariantList> fetched = cursor->fetchAll();
        benchmark::DoNotOptimize(fetched.data());
        rows = fetched.size();
    }
    cursor.reset();
    read.commit();
    return rows;
}

void floor(benchmark::State& state, const std::string& name, const RegisterFilter& filter, SubtotalChoice subtotals,
           FloorKind kind, const QStringList& amounts = everyAccount())
{
    measure(state, name, [&] { return fetchFloor(filter, subtotals, kind, amounts); });
}

// What the register does to open until every row is available to the grid (the last rows read
// first, then the rest behind them): the build, the model over the rows and one screen of cells,
// and (on opening only; a filter change keeps them) the footers' grand totals.
void open(benchmark::State& state, const std::string& name, const RegisterFilter& filter, SubtotalChoice subtotals,
          bool footers = true)
{
    Tdm& module = *Register::instance().module;
    measure(state, name, [&] {
        RegisterQuery(module).build(filter, subtotals);
        module.qTransactions()->fetchAllRows();
        DatasetModel model(module.qTransactions());
        model.setColumns(RegisterColumns::fields());
        const int last = model.rowCount() - 1;
        for (int row = std::max(0, last - 40); row <= last; ++row) {
            for (int column = 0; column < model.columnCount(); ++column)
                benchmark::DoNotOptimize(model.index(row, column).data());
        }
        if (footers) {
            const auto [actual, projected] = RegisterTotals::readBoth(module);
            benchmark::DoNotOptimize(RegisterTotals::footerValues(actual).size() + RegisterTotals::footerValues(projected).size());
        }
        return model.rowCount();
    });
}

constexpr SubtotalChoice Weekly{true, false};
constexpr SubtotalChoice Plain{};

// The parts of an opening, each alone: the register's own rows (what the data layer adds to the
// engine's floor), the five filter lists, the footers' two aggregate queries.
void rowsOnly(benchmark::State& state, const std::string& name, const QStringList& amounts)
{
    Tdm& module = *Register::instance().module;
    measure(state, name, [&] {
        Dataset& records = *module.qTransactions();
        records.close();
        RegisterQuery(module).rewrite(allDates(), Plain, amounts);
        records.open();
        records.fetchAllRows();
        return records.rowCount();
    });
}
void BM_RegisterRowsOnlyPlain(benchmark::State& state)
{
    rowsOnly(state, "rows only plain", everyAccount());
}
// The register of one group reads the amounts of its accounts only.
void BM_RegisterRawFloorGroup(benchmark::State& state)
{
    floor(state, "raw floor group", allDates(), Plain, FloorKind::Raw, groupOfFifteen());
}
void BM_RegisterRowsOnlyGroup(benchmark::State& state)
{
    rowsOnly(state, "rows only group", groupOfFifteen());
}
void BM_RegisterFilterListsOnly(benchmark::State& state)
{
    Tdm& module = *Register::instance().module;
    measure(state, "filter lists only", [&] {
        RegisterQuery query(module);
        query.rewrite(allDates(), Plain);
        int rows = 0;
        for (Dataset* list : query.filterLists()) {
            list->close();
            list->open();
            rows += list->rowCount();
        }
        return rows;
    });
}
void footersOnly(benchmark::State& state, const std::string& name, const QStringList& amounts)
{
    Tdm& module = *Register::instance().module;
    measure(state, name, [&] {
        const auto [actual, projected] = RegisterTotals::readBoth(module, amounts);
        return RegisterTotals::footerValues(actual).size() + RegisterTotals::footerValues(projected).size();
    });
}
void BM_RegisterFootersOnly(benchmark::State& state)
{
    footersOnly(state, "footers only", everyAccount());
}
// The grand totals of one group's accounts: what the window is busy with after its first paint.
void BM_RegisterFootersOnlyGroup(benchmark::State& state)
{
    footersOnly(state, "footers only group", groupOfFifteen());
}

void BM_RegisterRawFloorWeekly(benchmark::State& state)
{
    floor(state, "raw floor weekly", allDates(), Weekly, FloorKind::Raw);
}
void BM_RegisterVariantFloorWeekly(benchmark::State& state)
{
    floor(state, "variant floor weekly", allDates(), Weekly, FloorKind::Variant);
}
void BM_RegisterOpenWeekly(benchmark::State& state)
{
    open(state, "open weekly", allDates(), Weekly);
}
void BM_RegisterRawFloorPlain(benchmark::State& state)
{
    floor(state, "raw floor plain", allDates(), Plain, FloorKind::Raw);
}
void BM_RegisterVariantFloorPlain(benchmark::State& state)
{
    floor(state, "variant floor plain", allDates(), Plain, FloorKind::Variant);
}
void BM_RegisterOpenPlain(benchmark::State& state)
{
    open(state, "open plain", allDates(), Plain);
}
void BM_RegisterRawFloorFilter(benchmark::State& state)
{
    floor(state, "raw floor filter", oneAccount(), Weekly, FloorKind::Raw);
}
void BM_RegisterFilterChange(benchmark::State& state)
{
    open(state, "filter change", oneAccount(), Weekly, false);
}

// Moving the cursor over every row and reading a screen at each page: memory only.
void BM_RegisterScrollEveryRow(benchmark::State& state)
{
    Tdm& module = *Register::instance().module;
    RegisterQuery(module).build(allDates(), Weekly);
    Dataset* records = module.qTransactions();
    records->fetchAllRows();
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

BENCHMARK(BM_RegisterRawFloorWeekly)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RegisterVariantFloorWeekly)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RegisterOpenWeekly)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RegisterRawFloorPlain)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RegisterVariantFloorPlain)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RegisterOpenPlain)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RegisterRowsOnlyPlain)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RegisterRawFloorGroup)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RegisterRowsOnlyGroup)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RegisterFilterListsOnly)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RegisterFootersOnly)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RegisterFootersOnlyGroup)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RegisterRawFloorFilter)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RegisterFilterChange)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RegisterScrollEveryRow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void ratio(const char* what, const std::string& measured, const std::string& floorName)
{
    if (!meanSeconds.count(measured) || !meanSeconds.count(floorName) || meanSeconds[floorName] <= 0)
        return;
    std::printf("%s / %s: %.2f (target <= 1.5), %.0f rows\n", what, floorName.c_str(),
                meanSeconds[measured] / meanSeconds[floorName], rowCounts[measured]);
}

struct Summary
{
    ~Summary()
    {
        ratio("register open (weekly subtotals)", "open weekly", "raw floor weekly");
        ratio("register open (weekly subtotals)", "open weekly", "variant floor weekly");
        ratio("register open (no subtotals)", "open plain", "raw floor plain");
        ratio("register open (no subtotals)", "open plain", "variant floor plain");
        ratio("register rows alone (no subtotals)", "rows only plain", "raw floor plain");
        ratio("register rows of a group of 15 accounts", "rows only group", "raw floor group");
        if (meanSeconds.count("rows only group") && meanSeconds.count("rows only plain") && meanSeconds["rows only plain"] > 0)
            std::printf("a group of 15 accounts / every account, the register's rows: %.2f\n",
                        meanSeconds["rows only group"] / meanSeconds["rows only plain"]);
        ratio("filter change (one account's rows)", "filter change", "raw floor filter");
    }
} summary;

} // namespace
