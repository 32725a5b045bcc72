// Regenerating both schedules of a long loan: a 30-year weekly mortgage (1,560 payments a
// scenario) with a renewal after five years and an extra payment every year, 30 of them only in
// the alternative. Beside it the floor: the same number of payment rows, computed in the client
// and written with one prepared insert, measured in the same run on the same database.
#include "BenchTiming.h"
#include "loans/LoanPayment.h"
#include "store/DataModule.h"
#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

namespace {

using BenchTiming::meanSeconds;
using BenchTiming::rowCounts;
using BenchTiming::measure;

// folder is declared before module, so the temporary directory is removed only after module has
// closed the database inside it.
struct LoanDatabase
{
    QTemporaryDir folder;
    std::unique_ptr<Tdm> module;
    int loan = 0;
    LoanDatabase()
    {
        const QString path = folder.filePath(QStringLiteral("loans.mdb"));
        // The copy goes into a new temporary directory, so no file exists yet for QFile::copy to
        // refuse.
        QFile::copy(QStringLiteral(TALLICOR_BIN_DIR "/Tallicor.mdb"), path);
        // QFile::copy keeps the source's permissions, so owner read and write are set before the
        // engine opens the file for writing.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        module = std::make_unique<Tdm>();
        module->open(path);
        // The returned PTIID becomes MTID in every term row and MPID in the payment rows counted
        // below.
        loan = module->executeProcedure(QStringLiteral("INSERT_MORTGAGE")).value(QStringLiteral("PTIID")).toInt();
        // Adds the loan id as :id to whatever values each call binds.
        const auto line = [&](const QString& columns, const QString& values, const QVariantMap& bound) {
            QVariantMap all = bound;
            all.insert(QStringLiteral("id"), loan);
            module->executeWrite(QStringLiteral("INSERT INTO MORTGAGE_TERMS (MTID, %1) VALUES (:id, %2)").arg(columns, values),
                                 all);
        };
        // Rounded to cents: 123.456 becomes 12,345.6, rounds to 12,346 and gives 123.46. The same
        // amount is stored on both term rows.
        const double payment = std::round(*LoanPaymentAmount(3, 1, 600000, 5.5, 30, 0) * 100) / 100;
        line(QStringLiteral("MTLNTYPE, MTDATE, MTBALANCE, MTPF, MTCOMPOUNDED, MTRATE, MTTERMY, MTAMY, MTTOTALPAY"),
             QStringLiteral("1, :d, 600000, 3, 1, 5.5, 5, 30, :p"),
             {{QStringLiteral("d"), QDate(2020, 1, 6)}, {QStringLiteral("p"), payment}});
        // The renewal five years after the first term, at 4.5 with 25 years left.
        line(QStringLiteral("MTLNTYPE, MTDATE, MTPF, MTCOMPOUNDED, MTRATE, MTTERMY, MTAMY, MTTOTALPAY"),
             QStringLiteral("3, :d, 3, 1, 4.5, 5, 25, :p"), {{QStringLiteral("d"), QDate(2025, 1, 6)}, {QStringLiteral("p"), payment}});
        // Thirty yearly rows, each on December 1 from 2020 through 2049, at 1,000 with MTACTIVE 0.
        for (int year = 2020; year < 2050; ++year)
            line(QStringLiteral("MTLNTYPE, MTDATE, MTTOTALPAY, MTACTIVE"), QStringLiteral("2, :d, 1000, 0"),
                 {{QStringLiteral("d"), QDate(year, 12, 1)}});
    }
    // Built on first use, inside whichever benchmark runs first but outside its measured lambda,
    // and shared by both benchmarks.
    static LoanDatabase& instance()
    {
        static LoanDatabase bench;
        return bench;
    }
    // Counts only rows with MPPN above 0 for this loan. Both benchmarks report this as their row
    // count.
    int storedPayments()
    {
        return module->selectOne(QStringLiteral("SELECT COUNT(*) AS N FROM MORTGAGE_PAYMENTS WHERE MPID = :id AND MPPN > 0"),
                                 {{QStringLiteral("id"), loan}})
            .value(QStringLiteral("N"))
            .toInt();
    }
};

void BM_LoanScheduleFloor(benchmark::State& state)
{
    LoanDatabase& d = LoanDatabase::instance();
    // One untimed recalculation, so count below equals the number of rows the real schedules hold.
    d.module->executeProcedure(QStringLiteral("RECALCULATE_MORTGAGE"),
                               {{QStringLiteral("PMTID"), d.loan}, {QStringLiteral("PMPSC"), 0}, {QStringLiteral("PLOANTYPE"), 1}},
                               {QStringLiteral("PMTID"), QStringLiteral("PMPSC"), QStringLiteral("PLOANTYPE")});
    const int count = d.storedPayments();
    measure(state, "floor", [&] {
        DbTransaction& write = d.module->trWrite();
        // Rows under MPID −1 belong to no loan. Deleting them first keeps every run inserting into
        // the same table size.
        DbStatement clear(write, QStringLiteral("DELETE FROM MORTGAGE_PAYMENTS WHERE MPID = -1"));
        clear.execute();
        DbStatement insert(write, QStringLiteral(
            "INSERT INTO MORTGAGE_PAYMENTS (MPID, MPSC, MPPN, MPFY, MPYPN, MPDATE, MPINTPAY, MPPRIPAY, MPBALANCE) "
            "VALUES (-1, :sc, :pn, :fy, :ypn, :d, :i, :p, :b)"));
        double balance = 600000;
        // 5.5% spread over 52 weeks, about 0.001058 a week.
        const double rate = 0.055 / 52;
        for (int k = 1; k <= count; ++k) {
            // The first week gives 600,000 × 0.055 / 52 = 634.615, rounded to 634.62 interest and
            // 365.38 principal.
            const double interest = std::round(balance * rate * 100) / 100;
            // min stops the last payment from taking the balance below zero.
            const double principal = std::min(balance, 1000.0 - interest);
            balance -= principal;
            const QDate date = QDate(2020, 1, 6).addDays(7 * k);
            // Alternates between 2 and 1, so the rows split across both scenarios.
            insert.bind(QStringLiteral("sc"), k % 2 + 1);
            insert.bind(QStringLiteral("pn"), k);
            insert.bind(QStringLiteral("fy"), date.year());
            insert.bind(QStringLiteral("ypn"), date.month());
            insert.bind(QStringLiteral("d"), date);
            insert.bind(QStringLiteral("i"), interest);
            insert.bind(QStringLiteral("p"), principal);
            insert.bind(QStringLiteral("b"), balance);
            insert.execute();
        }
        // The commit is inside the lambda, so its cost is measured as well.
        write.commit();
        return count;
    });
}

void BM_LoanScheduleRecalculate(benchmark::State& state)
{
    LoanDatabase& d = LoanDatabase::instance();
    measure(state, "recalculate", [&] {
        d.module->executeProcedure(QStringLiteral("RECALCULATE_MORTGAGE"),
                                   {{QStringLiteral("PMTID"), d.loan}, {QStringLiteral("PMPSC"), 0},
                                    {QStringLiteral("PLOANTYPE"), 1}},
                                   {QStringLiteral("PMTID"), QStringLiteral("PMPSC"), QStringLiteral("PLOANTYPE")});
        // The count query runs inside the timed lambda on every iteration.
        return d.storedPayments();
    });
}

BENCHMARK(BM_LoanScheduleFloor)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_LoanScheduleRecalculate)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

struct Summary
{
    ~Summary()
    {
        // Also prints the recalculated row count, the same count the floor inserts.
        if (meanSeconds.count("recalculate") && meanSeconds.count("floor"))
            std::printf("both loan schedules regenerated %.1f ms / client-computed rows inserted %.1f ms: %.2f, "
                        "%.0f payment rows\n",
                        meanSeconds["recalculate"] * 1000, meanSeconds["floor"] * 1000,
                        meanSeconds["recalculate"] / meanSeconds["floor"], rowCounts["recalculate"]);
    }
} summary;

} // namespace
