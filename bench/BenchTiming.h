#pragma once
// The timing every benchmark binary shares: mean seconds and row counts by name, printed in each
// binary's summary as ratios against a floor measured in the same run.
#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <map>
#include <string>

namespace BenchTiming {

inline std::map<std::string, double> meanSeconds;
inline std::map<std::string, double> rowCounts;

// Runs work once to warm the caches (the file's pages for both sides), then once per iteration;
// work returns the number of rows it produced.
template <typename Work>
void measure(benchmark::State& state, const std::string& name, Work&& work)
{
    work();
    double total = 0;
    int runs = 0;
    double rows = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        rows = static_cast<double>(work());
        total += static_cast<double>(timer.nsecsElapsed()) / 1e9;
        ++runs;
    }
    meanSeconds[name] = total / std::max(1, runs);
    rowCounts[name] = rows;
    state.counters["rows"] = rows;
}

} // namespace BenchTiming
