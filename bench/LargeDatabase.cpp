/*
 * Builds the benchmark database and hands out copies of it. path() checks that the generated file
 * exists and is newer than the shipped empty database, and otherwise calls generate(), which
 * copies that empty database, fills it through reused prepared statements driven by a fixed-seed
 * random generator, and renames the result into place. copy() gets that file through path() and
 * duplicates it under each benchmark's own name, so no run alters the shared file.
 */
#include "LargeDatabase.h"

#include "store/db/Database.h"
#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <random>

namespace {

// Column name of one account's amount: amountColumn('D', 7, true) gives "TRDACC07DEBAA" and
// amountColumn('D', 7, false) gives "TRDACC07CREAA"; the slot is padded to two digits.
QString amountColumn(char kind, int slot, bool increase)
{
    return QStringLiteral("TR%1ACC%2%3")
        .arg(QLatin1Char(kind))
        .arg(slot, 2, 10, QLatin1Char('0'))
        .arg(increase ? QStringLiteral("DEBAA") : QStringLiteral("CREAA"));
}

void generate(const QString& target, int perDay)
{
    // The work happens in a side file renamed only at the end, so a run cut short never leaves a
    // half-filled target that path() would take as current.
    const QString building = target + QStringLiteral(".building");
    QFile::remove(building);
    QFile::copy(QStringLiteral(TALLICOR_BIN_DIR "/Tallicor.mdb"), building);
    // The copy gets owner read and write so the attach below can change it.
    QFile::setPermissions(building, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        auto db = Database::attach(building);
        DbTransaction tr(*db, DbTransaction::Mode::ReadWrite);

        DbStatement account(tr, QStringLiteral(
            "INSERT INTO ACCOUNTS (ACID, ACNAME, ACTYPE, ACBALANCE, ACBALANCEDATE, ACCURR, ACENABLED) "
            "VALUES (GEN_ID(GEN_ACID, 1), :name, :kind, :opening, :since, 'USD', 1)"));
        const QDate first(2016, 1, 1);
        // Three kinds of 30 slots: 90 accounts, matching the slots amountColumn() is called with.
        for (const char* kind : {"1", "2", "3"}) {
            for (int slot = 1; slot <= 30; ++slot) {
                account.bind(QStringLiteral("name"), QStringLiteral("Account %1-%2").arg(QLatin1String(kind)).arg(slot));
                account.bind(QStringLiteral("kind"), QString::fromLatin1(kind));
                // opening balances dated all over the ten years, so the passes cross them
                account.bind(QStringLiteral("opening"), slot * 125.5);
                // Slot 30 starts 3390 days after the first day, still inside the ten years of 3652
                // days.
                account.bind(QStringLiteral("since"), first.addDays(slot * 113));
                account.execute();
            }
        }
        DbStatement title(tr, QStringLiteral(
            "INSERT INTO TITLES (TIID, TITYPE, TICID, TIORDER, TIDSC30, TISYS, TIDEL, TIDEP) "
            "VALUES (:id, :type, :cid, :id, :name, 0, 0, :weekly)"));
        // Ids 1 to 10 get parent "1" and 11 to 60 get parent "2"; the posts below draw cat1 from
        // 1..10 for type 1 and from 11..60 for type 2, matching these groups.
        for (int i = 1; i <= 60; ++i) {
            title.bind(QStringLiteral("id"), i);
            title.bind(QStringLiteral("type"), QStringLiteral("C1"));
            title.bind(QStringLiteral("cid"), i <= 10 ? QStringLiteral("1") : QStringLiteral("2"));
            title.bind(QStringLiteral("name"), QStringLiteral("Category %1").arg(i));
            title.bind(QStringLiteral("weekly"), i % 3 == 0 ? 1 : 0);
            title.execute();
        }
        for (const char* type : {"C2", "C3"}) {
            // The 80 ids of each list are the range cat2 and cat3 are drawn from.
            for (int i = 1; i <= 80; ++i) {
                title.bind(QStringLiteral("id"), i);
                title.bind(QStringLiteral("type"), QString::fromLatin1(type));
                title.bind(QStringLiteral("cid"), QVariant());
                title.bind(QStringLiteral("name"), QStringLiteral("%1 item %2").arg(QLatin1String(type)).arg(i));
                title.bind(QStringLiteral("weekly"), 0);
                title.execute();
            }
        }
        tr.commit();

        // One statement with every amount column; each row fills one or two of them.
        QStringList columns;
        // 3 kinds × 30 slots × 2 sides = 180 columns, each with a same-named marker.
        for (char kind : {'D', 'C', 'I'})
            for (int slot = 1; slot <= 30; ++slot)
                columns << amountColumn(kind, slot, true) << amountColumn(kind, slot, false);
        QStringList markers;
        for (const QString& c : columns)
            markers << QLatin1Char(':') + c;
        DbStatement insert(tr, QStringLiteral(
            "INSERT INTO TRANSACTIONS (TRST, TRTYPEID, TRDATE, TRCAT1, TRCAT2, TRCAT3, TRRMK, %1) "
            "VALUES (:st, :type, :date, :cat1, :cat2, :cat3, :rmk, %2)").arg(columns.join(QStringLiteral(", ")), markers.join(QStringLiteral(", "))));

        // A fixed seed makes every generation produce the same rows.
        std::mt19937 random(20161231);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
        auto money = [&](double lo, double hi) {
            // Rounds to cents: 123.456 becomes 12345.6, rounds to 12346, and comes back as 123.46.
            return std::round(std::uniform_real_distribution<double>(lo, hi)(random) * 100.0) / 100.0;
        };
        const QDate last = first.addYears(LargeDatabase::Years).addDays(-1);
        int rows = 0;
        auto post = [&](const QString& st, int type, const QDate& date, int cat1,
                        std::initializer_list<std::pair<QString, double>> amounts) {
            // The statement is reused, so every amount is reset to null first; otherwise the
            // previous row's amounts would carry over into this one.
            for (const QString& c : columns)
                insert.bind(c, QVariant());
            insert.bind(QStringLiteral("st"), st);
            insert.bind(QStringLiteral("type"), type);
            insert.bind(QStringLiteral("date"), date);
            insert.bind(QStringLiteral("cat1"), cat1);
            insert.bind(QStringLiteral("cat2"), pick(1, 80));
            insert.bind(QStringLiteral("cat3"), pick(1, 80));
            insert.bind(QStringLiteral("rmk"), rows % 7 == 0 ? QStringLiteral("Note %1").arg(rows) : QString());
            for (const auto& [column, value] : amounts)
                insert.bind(column, value);
            insert.execute();
            ++rows;
        };
        for (QDate day = first; day <= last; day = day.addDays(1)) {
            // For perDay 30 this is 15 plus 0..30, so 15 to 45 rows with a mean of 30.
            const int today = perDay / 2 + pick(0, perDay);
            for (int n = 0; n < today; ++n) {
                const int roll = pick(1, 100);
                const int slot = pick(1, 30);
                // Rolls split as 55, 15, 12, 6, 4, 4, 3 and 1 percent over types 2, 1, 4, 5, 6, 7,
                // 8 and 3.
                if (roll <= 55)
                    post(QStringLiteral("1"), 2, day, pick(11, 60), {{amountColumn(pick(0, 1) ? 'D' : 'C', slot, false), money(2, 300)}});
                else if (roll <= 70)
                    post(QStringLiteral("1"), 1, day, pick(1, 10), {{amountColumn('D', slot, true), money(100, 4000)}});
                else if (roll <= 82) {
                    // Next slot with wrap-around: slot 5 goes to 6 and slot 30 to 1, so a transfer
                    // never lands on its own slot.
                    const int to = slot % 30 + 1;
                    const double amount = money(20, 1500);
                    post(QStringLiteral("1"), 4, day, 990, {{amountColumn('D', slot, false), amount}, {amountColumn(pick(0, 1) ? 'D' : 'C', to, true), amount}});
                } else if (roll <= 88) {
                    const double amount = money(50, 2000);
                    post(QStringLiteral("1"), 5, day, 950, {{amountColumn('D', slot, false), amount}, {amountColumn('I', pick(1, 30), true), amount}});
                } else if (roll <= 92)
                    post(QStringLiteral("1"), 6, day, 951, {{amountColumn('D', slot, false), money(10, 500)}});
                else if (roll <= 96)
                    post(QStringLiteral("1"), 7, day, 980, {{amountColumn('C', slot, false), money(5, 800)}});
                else if (roll <= 99)
                    post(QStringLiteral("1"), 8, day, 995, {{amountColumn('C', slot, false), money(5, 400)}});
                else
                    post(QStringLiteral("1"), 3, day, 951, {{amountColumn('D', slot, false), money(100, 900)}});
            }
            // Commits once a month, after the first day's rows, keeping each transaction's batch
            // bounded.
            if (day.day() == 1)
                tr.commit();
        }
        // Forecasts after the last actual day and a few monthly definitions.
        for (int i = 0; i < 400; ++i)
            post(QStringLiteral("0"), 2, last.addDays(1 + i / 10), pick(11, 60), {{amountColumn('D', pick(1, 30), false), money(5, 200)}});
        // i / 10 puts ten forecast rows on each of the 40 days after the last.
        for (int i = 0; i < 20; ++i)
            post(QStringLiteral("D"), 2, first.addDays(i), pick(11, 60), {{amountColumn('D', pick(1, 30), false), money(5, 200)}});
        tr.commit();
        // Runs after the final commit so the procedure sees every inserted row.
        db->executeImmediate(QStringLiteral("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES"));
        std::fprintf(stderr, "Generated %d transactions into %s\n", rows, qPrintable(target));
        // Closing the block destroys the statements, transaction and connection before the file is
        // renamed.
        db->detach();
    }
    // QFile::rename does not replace an existing file, so the old target goes first.
    QFile::remove(target);
    QFile::rename(building, target);
}

} // namespace

QString LargeDatabase::path(const Size& size)
{
    const QString target = QStringLiteral(TALLICOR_BENCH_DIR "/") + QLatin1String(size.fileName);
    const QFileInfo made(target);
    const QFileInfo shipped(QStringLiteral(TALLICOR_BIN_DIR "/Tallicor.mdb"));
    // A newer shipped database, such as one with a changed schema, forces a rebuild.
    if (!made.exists() || made.lastModified() < shipped.lastModified())
        generate(target, size.transactionsPerDay);
    return target;
}

QString LargeDatabase::copy(const QString& name, const Size& size)
{
    const QString source = path(size);
    const QString target = QStringLiteral(TALLICOR_BENCH_DIR "/") + name;
    // QFile::copy does not overwrite, so any earlier copy is removed first.
    QFile::remove(target);
    QFile::copy(source, target);
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The benchmarks measure the engine's work, not the disk's flush latency.
    Database::setForcedWrites(target, false);
    return target;
}
