// Storing a transactions download from the phone on the large database: 500 records parsed from
// the service's reply, each checked against the accounts and the categories, looked up among the
// records received before, inserted and remembered. Beside it the floor: the same 500 rows
// inserted with one prepared statement in one transaction, measured in the same run.
#include "LargeDatabase.h"

#include "store/db/Database.h"
#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"
#include "sync/SyncEngine.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kRecords = 500;

struct Target
{
    std::unique_ptr<Database> database;
    std::vector<int> accounts;
    Target()
    {
        database = Database::attach(LargeDatabase::copy(QStringLiteral("sync.mdb")));
        DbTransaction read(*database, DbTransaction::Mode::ReadOnly);
        DbStatement list(read, QStringLiteral("SELECT ACID FROM ACCOUNTS WHERE ACTYPE = '1' ORDER BY ACID"));
        auto cursor = list.open();
        while (cursor->fetch())
            accounts.push_back(cursor->value(0).toInt());
    }
    static Target& instance()
    {
        static Target target;
        return target;
    }
};

// A reply as the service sends it; the sync time makes every run's records new ones.
QByteArray reply(int run, const std::vector<int>& accounts)
{
    QByteArray body = QByteArrayLiteral("{\"result\":{\"ok\":\"true\",\"message\":\"\",\"SyncTime\":\"2026-01-01T00:00:")
                    + QByteArray::number(run % 60).rightJustified(2, '0') + "\"},\"transactions\":[";
    for (int i = 0; i < kRecords; ++i) {
        if (i > 0)
            body += ',';
        body += "{\"TRTYPE\":\"EXPENSE\",\"TRDATE\":\"2026-02-" + QByteArray::number(1 + i % 28).rightJustified(2, '0')
              + "T00:00:00\",\"TRAA\":" + QByteArray::number(1 + i % 97) + ".25,\"TRCAT1\":\"" + QByteArray::number(i % 40)
              + "\",\"TRCAT2\":\"\",\"TRCAT3\":\"\",\"TRRMK\":\"run " + QByteArray::number(run) + " item " + QByteArray::number(i)
              + "\",\"TRACID\":\"" + QByteArray::number(accounts[size_t(i) % accounts.size()]) + "\"}";
    }
    return body + "]}";
}

void StoreDownloadedTransactions(benchmark::State& state)
{
    Target& target = Target::instance();
    const SyncClient client(SyncClient::Config{});
    SyncEngine engine(*target.database, client);
    SyncEngine::Input input;
    input.roundCode = 4;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto parsed = SyncRecords::parseTransactionsReply(reply(run++, target.accounts));
        state.ResumeTiming();
        SyncEngine::Outcome outcome;
        engine.storeTransactions(*parsed, input, outcome);
        if (outcome.transactionsReceived != kRecords)
            state.SkipWithError("not every record was stored");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void FloorPlainInserts(benchmark::State& state)
{
    Target& target = Target::instance();
    for (auto _ : state) {
        DbTransaction transaction(*target.database, DbTransaction::Mode::ReadWrite);
        DbStatement insert(transaction, QStringLiteral("INSERT INTO TRANSACTIONS (TRST, TRTYPEID, TRDATE, TRRMK, TRDACC01CREAA) "
                                                       "VALUES ('1', 2, :D, :R, :A)"));
        for (int i = 0; i < kRecords; ++i) {
            insert.bind(QStringLiteral("D"), QDate(2026, 2, 1 + i % 28));
            insert.bind(QStringLiteral("R"), QStringLiteral("floor %1").arg(i));
            insert.bind(QStringLiteral("A"), 1.25 + i % 97);
            insert.execute();
        }
        transaction.commit();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

} // namespace

BENCHMARK(StoreDownloadedTransactions)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(FloorPlainInserts)->Unit(benchmark::kMillisecond)->Iterations(10);
