// Statement import on the large database: a generated statement of 10,000 (and 20,000) lines for
// the first bank account, whose register already holds its share of the 100,000 transactions,
// with 500 learned rules. Measured: read, map and propose (one query each for the register rows,
// the orders, the categories and the rules, whatever the length), and the same followed by the
// import of every proposal in one transaction. Beside it the peer: `hledger import` of the same
// file with 500 equivalent payee rules (skipped when hledger is not installed).
//
// Both sides are timed twice: wall-clock, and processor seconds (this process, which holds the
// embedded engine, and hledger as a child process). On a machine that other work keeps busy the
// wall-clock ratio swings widely while the processor-seconds ratio stays put; the summary
// prints both.
#include "LargeDatabase.h"

#include "store/db/Database.h"
#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"
#include "transactions/import/StatementImport.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sys/resource.h>

namespace {

// The count of learned rules and of hledger payee rules. Statement lines draw merchants from twice
// this many names (0 to 999), so only those drawn below 500 have a rule.
constexpr int Rules = 500;
// Keyed by benchmark and line count, such as "import10000". record() fills it, and Summary's
// destructor reads it after every benchmark has run.
std::map<std::string, double> meanSeconds;
std::map<std::string, double> meanCpuSeconds;

// Returns user plus system time for who, in seconds. With RUSAGE_CHILDREN, getrusage counts only
// children that have ended and been waited for, so a reading taken before the child finishes
// misses its time.
double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    // For example, tv_sec 2 and tv_usec 500000 give 2.5 seconds.
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Wall-clock and processor seconds of one timed piece.
struct Stopwatch
{
    // Both clocks start at construction, so the timed piece is everything between this line and
    // addTo.
    explicit Stopwatch(int who = RUSAGE_SELF) : who(who), cpuStart(cpuSeconds(who)) { wall.start(); }
    // Adds the time since construction, not since an earlier addTo, so each Stopwatch should be
    // added only once.
    void addTo(double& wallTotal, double& cpuTotal) const
    {
        wallTotal += static_cast<double>(wall.nsecsElapsed()) / 1e9;
        cpuTotal += cpuSeconds(who) - cpuStart;
    }
    int who;
    double cpuStart;
    QElapsedTimer wall;
};

QString dir()
{
    return QStringLiteral(TALLICOR_BENCH_DIR);
}

// Three letters per merchant: no name is the beginning of another and none holds a digit.
QString merchant(int n)
{
    // Writes n in base 26, lowest digit in a, and prints it highest first. For example, n = 27
    // gives a 'B', b 'B', c 'A' and so "SHOP ABB". Every name has exactly three letters and is
    // unique for n below 17,576.
    const QChar a(QLatin1Char('A' + n % 26)), b(QLatin1Char('A' + (n / 26) % 26)), c(QLatin1Char('A' + (n / 676) % 26));
    return QStringLiteral("SHOP %1%2%3").arg(c, b, a);
}

// The statement: dates within the last year of the data, the merchant's text with a store
// number, amounts in both directions.
QString statementFile(int lines, const QDate& last)
{
    // An existing file is returned unread, so a change to the generator takes effect only after
    // the cached CSV is deleted.
    const QString path = dir() + QStringLiteral("/statement-%1.csv").arg(lines);
    if (QFile::exists(path))
        return path;
    // Seeded with the line count, so a given length always produces the same lines, whichever
    // benchmark asks first.
    QRandomGenerator random(lines);
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write("Date,Amount,Merchant\n");
    for (int i = 0; i < lines; ++i) {
        // Spreads the dates evenly over the year ending the day before last. With 10,000 lines, i
        // = 0 gives last − 365, and i = 9,999 gives −365 + 3,649,635 / 10,000 = −1 in integer
        // division.
        const QDate date = last.addDays(-365 + i * 365 / lines);
        // bounded(20000) yields 0 to 19,999, so amounts run from 1.00 to 200.99.
        const int cents = 100 + static_cast<int>(random.bounded(20000));
        // About one line in ten is written without a minus sign as income.
        const bool income = random.bounded(10) == 0;
        // The cents are padded to two digits, so 1205 prints as 12.05. A store number from 0 to
        // 999 follows the merchant after '#'.
        file.write(QStringLiteral("%1,%2%3.%4,%5 #%6\n")
                       .arg(date.toString(QStringLiteral("MM/dd/yyyy")), income ? QString() : QStringLiteral("-"))
                       .arg(cents / 100)
                       .arg(cents % 100, 2, 10, QLatin1Char('0'))
                       .arg(merchant(static_cast<int>(random.bounded(Rules * 2))))
                       .arg(random.bounded(1000))
                       .toUtf8());
    }
    return path;
}

// The date of the latest row with TRST '1' anchors the statement, so its dates fall inside the
// data's last year.
struct Prepared
{
    QString database;
    QDate last;
};

// A copy of the large database with the account in statement import and 500 rules.
Prepared prepare(const QString& name)
{
    Prepared prepared;
    prepared.database = LargeDatabase::copy(name);
    auto db = Database::attach(prepared.database);
    DbTransaction tr(*db, DbTransaction::Mode::ReadWrite);
    // Read before the rules are written, in the same transaction.
    DbStatement last(tr, QStringLiteral("SELECT MAX(TRDATE) FROM TRANSACTIONS WHERE TRST = '1'"));
    auto cursor = last.open();
    cursor->fetch();
    prepared.last = cursor->value(0).toDate();
    cursor->close();
    // One prepared call is bound and executed once per merchant 0 to 499, the same names the
    // hledger rules use.
    DbStatement rule(tr, QStringLiteral("EXECUTE PROCEDURE SET_SMARTIES(:S, 2, 951, NULL, NULL, NULL)"));
    for (int i = 0; i < Rules; ++i) {
        rule.bind(QStringLiteral("S"), merchant(i));
        rule.execute();
    }
    db->executeImmediate(tr, QStringLiteral("UPDATE ACCOUNTS SET ACSTATEMENT = 1 WHERE ACTYPE = '1' AND ACORDERINGRID = 1"));
    // Committed so the rules and the ACSTATEMENT flag are seen by the separate attach in each
    // benchmark.
    tr.commit();
    return prepared;
}

ImportSettings headers()
{
    ImportSettings settings;
    settings.headers = true;
    return settings;
}

// Falls back to a default-constructed ImportAccount when no account has kind "1" and slot 1.
ImportAccount firstBankAccount(StatementImportStore& store)
{
    for (const ImportAccount& account : store.accounts())
        if (account.kind == QLatin1String("1") && account.slot == 1)
            return account;
    return {};
}

// max(1, runs) keeps a benchmark that skipped before any run from dividing by zero. For example,
// three runs totalling 1.5 s record 0.5 s.
void record(benchmark::State& state, const std::string& name, double seconds, double cpu, int runs)
{
    meanSeconds[name] = seconds / std::max(1, runs);
    meanCpuSeconds[name] = cpu / std::max(1, runs);
    state.counters["lines"] = static_cast<double>(state.range(0));
    state.counters["cpu_ms"] = meanCpuSeconds[name] * 1000;
}

void BM_ReadMapPropose(benchmark::State& state)
{
    // Static, so both arguments (10,000 and 20,000) share one prepared copy, and its cost falls on
    // the first argument's setup only.
    static const Prepared prepared = prepare(QStringLiteral("import-propose.mdb"));
    const QString file = statementFile(static_cast<int>(state.range(0)), prepared.last);
    auto db = Database::attach(prepared.database);
    StatementImportStore store(*db);
    const ImportAccount account = firstBankAccount(store);
    double total = 0;
    double cpu = 0;
    int runs = 0;
    int proposed = 0;
    for (auto _ : state) {
        // The stopwatch covers building the import and loading the file. The attach, the store and
        // the account lookup stay outside it.
        const Stopwatch watch;
        StatementImport run(store, account);
        if (!run.load(file, headers(), {}))
            state.SkipWithError("the statement did not load");
        proposed = run.proposedCount();
        watch.addTo(total, cpu);
        ++runs;
    }
    state.counters["proposed"] = proposed;
    record(state, "propose" + std::to_string(state.range(0)), total, cpu, runs);
}

void BM_ReadMapProposeImport(benchmark::State& state)
{
    // The probe copy is prepared only for its last date, so the statement matches the copy each
    // iteration writes to.
    const QString file = statementFile(static_cast<int>(state.range(0)), prepare(QStringLiteral("import-probe.mdb")).last);
    double total = 0;
    double cpu = 0;
    int runs = 0;
    int imported = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration imports into a freshly prepared copy, so every run starts from the same
        // register and rules. The Stopwatch starts after ResumeTiming, so this setup stays out of
        // both totals.
        const Prepared prepared = prepare(QStringLiteral("import-write.mdb"));
        auto db = Database::attach(prepared.database);
        StatementImportStore store(*db);
        const ImportAccount account = firstBankAccount(store);
        state.ResumeTiming();
        const Stopwatch watch;
        StatementImport run(store, account);
        run.load(file, headers(), {});
        // Reports the count from the last run only.
        imported = run.import(true, false).imported;
        watch.addTo(total, cpu);
        ++runs;
    }
    state.counters["imported"] = imported;
    record(state, "import" + std::to_string(state.range(0)), total, cpu, runs);
}

void BM_HledgerImport(benchmark::State& state)
{
    const QString hledger = QStandardPaths::findExecutable(QStringLiteral("hledger"));
    if (hledger.isEmpty()) {
        state.SkipWithError("hledger is not installed (apt-get install hledger)");
        // The state loop must still be consumed. The early return means no "hledger" entry is
        // recorded, so Summary prints no comparison.
        for (auto _ : state) {
        }
        return;
    }
    const int lines = static_cast<int>(state.range(0));
    const QString csv = statementFile(lines, prepare(QStringLiteral("import-probe.mdb")).last);
    const QString rules = dir() + QStringLiteral("/statement.rules");
    {
        QFile file(rules);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // skip 1 drops the header row, and date-format matches the MM/dd/yyyy dates written by
        // statementFile. Records matching no if-block go to expenses:unknown.
        file.write("skip 1\nfields date, amount, description\ndate-format %m/%d/%Y\naccount1 assets:bank\n"
                   "account2 expenses:unknown\n\n");
        for (int i = 0; i < Rules; ++i)
            file.write(QStringLiteral("if %1\n  account2 expenses:other\n\n").arg(merchant(i)).toUtf8());
    }
    const QString journal = dir() + QStringLiteral("/statement.journal");
    double total = 0;
    double cpu = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // hledger import keeps the latest imported date in a .latest file beside the journal and
        // skips older records. Removing it and recreating an empty journal makes every run import
        // all lines.
        QFile::remove(journal);
        QFile::remove(dir() + QStringLiteral("/.latest.") + QFileInfo(csv).fileName());
        QFile(journal).open(QIODevice::WriteOnly);
        state.ResumeTiming();
        // The difference in children's time includes only this hledger run, because the reading at
        // addTo comes after waitForFinished has reaped it.
        const Stopwatch watch(RUSAGE_CHILDREN);
        QProcess run;
        // Merged, so the failure text read below holds both stdout and stderr.
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.setWorkingDirectory(dir());
        run.start(hledger, {QStringLiteral("-f"), journal, QStringLiteral("import"), csv, QStringLiteral("--rules-file"), rules});
        run.waitForFinished(-1);
        watch.addTo(total, cpu);
        ++runs;
        // The time is already added before this check, so a failed run still counts toward the
        // mean.
        if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
            const QByteArray said = QByteArray::number(run.exitCode()) + ": " + run.readAll().right(300);
            state.SkipWithError(said.constData());
        }
    }
    record(state, "hledger" + std::to_string(lines), total, cpu, runs);
}

BENCHMARK(BM_ReadMapPropose)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ReadMapProposeImport)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
// Only 10,000 lines for hledger, so Summary compares it with import10000.
BENCHMARK(BM_HledgerImport)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A namespace-scope object defined after the maps it reads, so it is destroyed at exit before they
// are.
struct Summary
{
    ~Summary()
    {
        // count guards the lookup so that a missing name yields 0 instead of inserting an entry.
        auto ms = [](const char* name) { return meanSeconds.count(name) ? meanSeconds[name] * 1000 : 0.0; };
        auto cpuMs = [](const char* name) { return meanCpuSeconds.count(name) ? meanCpuSeconds[name] * 1000 : 0.0; };
        // If the import scales linearly, 20,000 lines take about twice as long as 10,000, so the
        // ratio would be near 2.
        if (meanSeconds.count("import10000") && meanSeconds.count("import20000"))
            std::printf("statement import: 10,000 lines %.0f ms, 20,000 lines %.0f ms: %.2f (target <= 2.2)\n",
                        ms("import10000"), ms("import20000"), ms("import20000") / ms("import10000"));
        if (meanCpuSeconds.count("import10000") && meanCpuSeconds.count("import20000"))
            std::printf("  in processor seconds: %.0f ms and %.0f ms: %.2f\n", cpuMs("import10000"), cpuMs("import20000"),
                        cpuMs("import20000") / cpuMs("import10000"));
        if (meanSeconds.count("propose10000") && meanSeconds.count("propose20000"))
            std::printf("read, map and propose: 10,000 lines %.0f ms, 20,000 lines %.0f ms: %.2f\n", ms("propose10000"),
                        ms("propose20000"), ms("propose20000") / ms("propose10000"));
        if (meanSeconds.count("import10000") && meanSeconds.count("hledger10000")) {
            // For example, 5,000 ms for hledger against 400 ms for the import prints 12.5.
            std::printf("hledger import of the same 10,000 lines with %d rules %.0f ms: %.1f times the import "
                        "(target >= 10)\n",
                        Rules, ms("hledger10000"), ms("hledger10000") / ms("import10000"));
            std::printf("processor seconds: import %.0f ms, hledger %.0f ms: %.1f times\n", cpuMs("import10000"),
                        cpuMs("hledger10000"), cpuMs("hledger10000") / cpuMs("import10000"));
        }
    }
} summary;

} // namespace
