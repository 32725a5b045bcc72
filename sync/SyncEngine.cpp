/*
 * Runs one synchronisation cycle against the database. The account check decides whether anything
 * else happens; after it, local name changes are uploaded in batches, and new names and
 * transactions from the phone are downloaded and stored. Names move through TISYNC: 1 waits to be
 * sent, 2 is in the batch being sent, 0 is done. lastTitles_ starts from the input and is replaced
 * by the sync time of the names download, so the transactions request that follows carries the new
 * value. Each writing step runs in its own read-write database transaction.
 */
#include "sync/SyncEngine.h"

#include "shell/Win1252.h"
#include "store/db/Database.h"
#include "store/db/DbError.h"
#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"
#include "sync/PhoneTransaction.h"

#include <QCryptographicHash>
#include <QHash>
#include <map>
#include <memory>

const QString SyncEngine::StatusOffline = QStringLiteral("Offline");
const QString SyncEngine::StatusOnline = QStringLiteral("Online");
const QString SyncEngine::StatusInactive = QStringLiteral("Inactive. Activation Link was sent via e-mail.");

namespace {

// The name types that are uploaded. Downloads take only C1, C2 and C3.
const QString kNameTypes = QStringLiteral("('AC', 'C1', 'C2', 'C3', 'GO')");

void run(DbTransaction& transaction, const QString& sql)
{
    DbStatement statement(transaction, sql);
    statement.execute();
}

// Text as the database can hold it: characters Windows-1252 cannot write become "?".
QString storable(const QString& text, qsizetype length, bool* changed = nullptr)
{
    // The text is cut to length characters before it is encoded. When any character cannot be
    // written, the decoded bytes replace the text. Example: with length 30, a 40-character name
    // keeps its first 30 characters.
    const Win1252::Encoded encoded = Win1252::encode(text.left(length));
    if (changed)
        *changed = !encoded.ok();
    return encoded.ok() ? text.left(length) : Win1252::decode(encoded.bytes);
}

// Example: " 12 " gives 12, while "0", "-3" and "12a" give nothing, so such ids are never bound.
std::optional<int> positiveNumber(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value > 0 ? std::optional(value) : std::nullopt;
}

} // namespace

SyncEngine::SyncEngine(Database& database, const SyncClient& client)
    : database_(database)
    , client_(client)
{
}

// The request carries lastTitles_ rather than the input's value, so it reflects any sync time
// already received in this cycle. Only uploadNames passes purge as true.
SyncRecords::Request SyncEngine::request(const Input& input, bool purge) const
{
    SyncRecords::Request r;
    r.email = input.email;
    r.digest = input.digest;
    r.client = {input.clientId, lastTitles_};
    r.purgeNames = purge;
    return r;
}

SyncEngine::Outcome SyncEngine::runCycle(const Input& input)
{
    Outcome outcome;
    lastTitles_ = input.lastTitles;
    // Without a stored email and digest, the default outcome is returned and the service is never
    // contacted.
    if (input.email.isEmpty() || input.digest.isEmpty())
        return outcome;

    outcome.account = client_.accountStatus(input.email, input.digest);
    // Only AccountOk goes on to the transfers. An unknown account or an invalid request clears
    // both the stored email and the digest; a wrong password clears only the digest; a pending
    // account shows the inactive status.
    switch (outcome.account) {
    case SyncClient::AccountOk:
        outcome.status = StatusOnline;
        break;
    case SyncClient::AccountUnknown:
    case SyncClient::AccountInvalidRequest:
        outcome.clearEmail = outcome.clearDigest = true;
        break;
    case SyncClient::AccountWrongPassword:
        outcome.clearDigest = true;
        break;
    case SyncClient::AccountPending:
        outcome.status = StatusInactive;
        break;
    case SyncClient::AccountConnectionError:
        // An unreadable account reply also gives AccountConnectionError but leaves lastError
        // empty, so the fallback text is used then.
        outcome.error = client_.lastError().isEmpty() ? QStringLiteral("The synchronization service could not be reached.")
                                                      : client_.lastError();
        break;
    case SyncClient::AccountRefusedOther:
        // A refusal this program does not know changes nothing stored.
        outcome.error = QStringLiteral("The synchronization service refused the account check.");
        break;
    }
    if (outcome.status != StatusOnline)
        return outcome;

    try {
        // A requested resync marks every non-system account and category name (TISYS = 0) and
        // every GO name as waiting, commits, and uploads with purge. The downloads wait for the
        // next cycle, and success means the whole upload finished.
        if (input.resyncRequested) {
            outcome.resyncDone = true;
            {
                DbTransaction transaction(database_, DbTransaction::Mode::ReadWrite);
                run(transaction, QStringLiteral("UPDATE TITLES SET TISYNC = 1 WHERE (TITYPE IN ('AC', 'C1', 'C2', 'C3') "
                                                "AND TISYS = 0) OR TITYPE = 'GO'"));
                transaction.commit();
            }
            outcome.succeeded = uploadNames(input, true, outcome) == Upload::Done;
            return outcome;
        }
        // All three steps run even when one of them fails, and in this order, because the names
        // download sets lastTitles_ for the transactions request. succeeded needs all three.
        const Upload upload = uploadNames(input, false, outcome);
        const bool names = downloadNames(input, outcome);
        const bool transactions = downloadTransactions(input, outcome);
        outcome.succeeded = upload == Upload::Done && names && transactions;
    } catch (const DbError& e) {
        outcome.error = QStringLiteral("Synchronization stopped on a database error: %1").arg(e.text());
        outcome.succeeded = false;
    }
    return outcome;
}

// Sends pending names in batches of at most BatchSize, for up to MaxBatchesPerCycle batches.
// resynced starts as true when called with purge, so a full resend happens at most once per call.
SyncEngine::Upload SyncEngine::uploadNames(const Input& input, bool purge, Outcome& outcome)
{
    bool resynced = purge;
    for (int batch = 0; batch < MaxBatchesPerCycle; ++batch) {
        SyncRecords::Request r = request(input, purge);
        {
            DbTransaction transaction(database_, DbTransaction::Mode::ReadWrite);
            // Runs inside the batch's transaction, before the pending names are selected.
            run(transaction, QStringLiteral("EXECUTE PROCEDURE SYNC_ACCOUNTS_TO_TITLES"));
            DbStatement pending(transaction,
                                QStringLiteral("SELECT FIRST %1 TITYPE, TIID, TICID, TIDSC30, TIORDER, TIDEL FROM TITLES "
                                               "WHERE TITYPE IN %2 AND TISYNC <> 0 ORDER BY TITYPE, TIID")
                                    .arg(BatchSize)
                                    .arg(kNameTypes));
            // Every selected name is set to 2 before the send, so the result of the call can be
            // applied afterwards to the rows at 2.
            DbStatement mark(transaction, QStringLiteral("UPDATE TITLES SET TISYNC = 2 WHERE TITYPE = :T AND TIID = :I"));
            auto cursor = pending.open();
            while (cursor->fetch()) {
                SyncRecords::Title title;
                title.type = cursor->value(0).toString().trimmed();
                title.id = cursor->value(1).toString();
                title.classId = cursor->value(2).toString().trimmed();
                title.name = cursor->value(3).toString();
                title.order = cursor->value(4).toString();
                title.deleted = cursor->value(5).toInt() == 1;
                r.names.push_back(title);
            }
            cursor->close();
            for (const SyncRecords::Title& title : r.names) {
                mark.bind(QStringLiteral("T"), title.type);
                mark.bind(QStringLiteral("I"), title.id.toInt());
                mark.execute();
            }
            // Committed before the call, so no row stays locked while the network is slow;
            // an edit made meanwhile sets the name back to 1 and it goes again.
            transaction.commit();
        }
        if (r.names.empty())
            return Upload::Done;

        const auto reply = client_.uploadNames(r);
        // "No data received" counts as accepted, so that batch is cleared and not resent. Accepted
        // names go from 2 to 0; refused or unsent ones go back to 1 and wait for a later batch or
        // cycle.
        const bool accepted = reply && (reply->succeeded() || reply->message == QLatin1String("No data received"));
        DbTransaction transaction(database_, DbTransaction::Mode::ReadWrite);
        run(transaction, accepted ? QStringLiteral("UPDATE TITLES SET TISYNC = 0 WHERE TISYNC = 2")
                                  : QStringLiteral("UPDATE TITLES SET TISYNC = 1 WHERE TISYNC = 2"));
        transaction.commit();
        if (accepted) {
            outcome.namesUploaded += int(r.names.size());
            // Only the first accepted batch carries purge; later batches add to what the service
            // already holds.
            purge = false;
            continue;
        }
        // No reply means a transport or parse failure. The names are already back at 1.
        if (!reply) {
            outcome.error = client_.lastError();
            return Upload::Failed;
        }
        if (reply->message == QLatin1String("Insert failed") && !resynced) {
            // The service lost track: send every name again, once per cycle.
            resynced = true;
            purge = true;
            // The resend uses up one of the batch slots, and its purge goes out with the next
            // batch.
            DbTransaction resync(database_, DbTransaction::Mode::ReadWrite);
            run(resync, QStringLiteral("UPDATE TITLES SET TISYNC = 1 WHERE (TITYPE IN ('AC', 'C1', 'C2', 'C3') "
                                       "AND TISYS = 0) OR TITYPE = 'GO'"));
            resync.commit();
            continue;
        }
        outcome.error = QStringLiteral("The synchronization service refused the names: %1").arg(reply->message.left(200));
        // Example: a second "Insert failed" in one call returns Refused but leaves the timer
        // running, while any other refusal message sets stopTimer.
        outcome.stopTimer = reply->message != QLatin1String("Insert failed");
        return Upload::Refused;
    }
    // Reached only after MaxBatchesPerCycle batches that were each accepted or resent.
    outcome.error = QStringLiteral("Names kept changing during the upload; the rest goes next time.");
    return Upload::Failed;
}

bool SyncEngine::downloadNames(const Input& input, Outcome& outcome)
{
    const auto reply = client_.downloadNames(request(input, false));
    if (!reply) {
        outcome.error = client_.lastError();
        return false;
    }
    if (reply->result.succeeded()) {
        DbTransaction transaction(database_, DbTransaction::Mode::ReadWrite);
        DbStatement exists(transaction, QStringLiteral("SELECT 1 FROM TITLES WHERE TITYPE = :T AND TIID = :I"));
        // Arriving names get fixed values and TISYNC 0, so they are not uploaded back as local
        // changes.
        DbStatement insert(transaction,
                           QStringLiteral("INSERT INTO TITLES (TIID, TITYPE, TICID, TIORDER, TIDEP, TITRUNCATE, TIDSC30, "
                                          "TIDEL, TISYNC) VALUES (:I, :T, 'X', 1, 0, 0, :N, :D, 0)"));
        int inserted = 0;
        for (const SyncRecords::Title& title : reply->names) {
            // Only C1, C2 and C3 names with a positive id are taken. Every other name is listed in
            // skipped, with its name, type and id cut to 30, 4 and 12 characters.
            const auto id = positiveNumber(title.id);
            if (!id || !(title.type == QLatin1String("C1") || title.type == QLatin1String("C2")
                         || title.type == QLatin1String("C3"))) {
                outcome.skipped << QStringLiteral("Name \"%1\" (%2 %3): not a category this program keeps.")
                                       .arg(title.name.left(30), title.type.left(4), title.id.left(12));
                continue;
            }
            exists.bind(QStringLiteral("T"), title.type);
            exists.bind(QStringLiteral("I"), *id);
            auto cursor = exists.open();
            const bool known = cursor->fetch();
            cursor->close();
            // A type and id already present are left unchanged and not counted.
            if (known)
                continue; // the local text wins
            insert.bind(QStringLiteral("I"), *id);
            insert.bind(QStringLiteral("T"), title.type);
            insert.bind(QStringLiteral("N"), storable(title.name, 30));
            insert.bind(QStringLiteral("D"), title.deleted ? 1 : 0);
            // A failing insert is listed in skipped, and the rest of the reply goes on in the same
            // transaction.
            try {
                insert.execute();
                ++inserted;
            } catch (const DbError& e) {
                outcome.skipped << QStringLiteral("Name \"%1\": %2").arg(title.name.left(30), e.text());
            }
        }
        // When nothing was inserted, nothing is committed.
        if (inserted > 0) {
            transaction.commit();
            outcome.namesArrived = true;
            outcome.namesReceived += inserted;
        }
    }
    // The sync time is taken even from a refused reply and copied into the outcome.
    lastTitles_ = reply->result.syncTime;
    outcome.lastTitles = lastTitles_;
    return reply->result.succeeded();
}

bool SyncEngine::downloadTransactions(const Input& input, Outcome& outcome)
{
    const auto reply = client_.downloadTransactions(request(input, false));
    if (!reply) {
        outcome.error = client_.lastError();
        return false;
    }
    if (!reply->result.succeeded()) {
        outcome.error = QStringLiteral("The synchronization service refused the transactions download: %1")
                            .arg(reply->result.message.left(200));
        return false;
    }
    storeTransactions(*reply, input, outcome);
    return true;
}

void SyncEngine::storeTransactions(const SyncRecords::TransactionsReply& reply, const Input& input, Outcome& outcome)
{
    // An empty reply returns before any database transaction is opened.
    if (reply.transactions.empty())
        return;

    DbTransaction transaction(database_, DbTransaction::Mode::ReadWrite);
    PhoneTransaction::Accounts accounts;
    {
        // Each account id maps to the first letter of its type (a null character when the type is
        // empty) and to its ordering id. They are read once for PhoneTransaction::post.
        DbStatement list(transaction, QStringLiteral("SELECT ACID, ACTYPE, ACORDERINGRID FROM ACCOUNTS ORDER BY ACID"));
        auto cursor = list.open();
        while (cursor->fetch()) {
            const QString kind = cursor->value(1).toString();
            accounts[cursor->value(0).toInt()] = {kind.isEmpty() ? QChar() : kind.at(0), cursor->value(2).toInt()};
        }
    }
    DbStatement seen(transaction, QStringLiteral("SELECT 1 FROM SYNC_RECEIVED WHERE SRKEY = :K"));
    DbStatement remember(transaction,
                         QStringLiteral("INSERT INTO SYNC_RECEIVED (SRKEY, SRDATE) VALUES (:K, CURRENT_TIMESTAMP)"));
    DbStatement category(transaction, QStringLiteral("SELECT COALESCE(TIDEL, 0) FROM TITLES WHERE TITYPE = :T AND TIID = :I"));
    // Returns the category id only when that name exists and is not marked deleted (TIDEL 1). An
    // unreadable id, or a missing or deleted category, gives a null value, which binds as no
    // category.
    const auto liveCategory = [&](const char* type, const QString& number) -> QVariant {
        const auto id = positiveNumber(number);
        if (!id)
            return {};
        category.bind(QStringLiteral("T"), QString::fromLatin1(type));
        category.bind(QStringLiteral("I"), *id);
        auto cursor = category.open();
        const bool live = cursor->fetch() && cursor->value(0).toInt() != 1;
        cursor->close();
        return live ? QVariant(*id) : QVariant();
    };

    QHash<QByteArray, int> occurrences;
    // Declared after the transaction, so the cached statements are destroyed before it is.
    std::map<QString, std::unique_ptr<DbStatement>> inserts;
    const QByteArray replyTime = SyncRecords::dateTimeText(reply.result.syncTime).toLatin1();
    int inserted = 0;
    for (const SyncRecords::Transaction& record : reply.transactions) {
        // Identical records in one reply are distinct purchases; the same reply again is not.
        const int occurrence = occurrences[record.canonical]++;
        // Example: two identical records in one reply get occurrences 0 and 1, and so two
        // different keys. If the same reply arrives again, it repeats the reply time and the
        // occurrences, its keys are found in SYNC_RECEIVED, and its records are skipped.
        const QByteArray key =
            QCryptographicHash::hash(replyTime + '\n' + QByteArray::number(occurrence) + '\n' + record.canonical,
                                     QCryptographicHash::Sha256)
                .toHex();
        const QString describe = QStringLiteral("%1 of %2 on %3").arg(record.type.left(12), QString::number(record.amount),
                                                                      record.date.toString(Qt::ISODate));
        seen.bind(QStringLiteral("K"), QString::fromLatin1(key));
        {
            auto cursor = seen.open();
            const bool already = cursor->fetch();
            cursor->close();
            if (already)
                continue;
        }
        QString reason;
        const auto posting = PhoneTransaction::post(record, accounts, input.roundCode, &reason);
        if (!posting) {
            outcome.skipped << QStringLiteral("Transaction %1 skipped: %2.").arg(describe, reason);
            continue;
        }
        QStringList columns{QStringLiteral("TRST"), QStringLiteral("TRTYPEID"), QStringLiteral("TRDATE"),
                            QStringLiteral("TRORDER"), QStringLiteral("TRCAT1"), QStringLiteral("TRCAT2"),
                            QStringLiteral("TRCAT3"), QStringLiteral("TRRMK"), QStringLiteral("TRRECALC"),
                            QStringLiteral("TRRECALCSOFT"), QStringLiteral("TRHIGHLIGHT"), posting->first.column};
        // Example: when the day's highest order is 4, the new row gets 5; on a day with no rows it
        // gets 1.
        QStringList values{QStringLiteral("'1'"), QStringLiteral(":TYPEID"), QStringLiteral(":TRDATE"),
                           // placed after the day's last row, never sharing its order with another row
                           QStringLiteral("(SELECT COALESCE(MAX(TRORDER), 0) + 1 FROM TRANSACTIONS WHERE TRDATE = :TRDATE AND TRST = '1')"),
                           QStringLiteral(":CAT1"), QStringLiteral(":CAT2"), QStringLiteral(":CAT3"), QStringLiteral(":RMK"),
                           QStringLiteral("1"), QStringLiteral("2"), QStringLiteral(":HIGHLIGHT"), QStringLiteral(":A1")};
        // A second amount adds one column and one parameter, so the SQL text depends on the
        // posting.
        if (posting->second) {
            columns << posting->second->column;
            values << QStringLiteral(":A2");
        }
        bool remarkChanged = false;
        // The remark is cut to 200 characters. An empty remark is stored as NULL, and a changed
        // one is noted in skipped after a successful insert.
        const QString remark = storable(record.remark, 200, &remarkChanged);
        try {
            // One prepared statement per pair of amount columns, kept for the rest of the reply.
            const QString sql = QStringLiteral("INSERT INTO TRANSACTIONS (%1) VALUES (%2)")
                                    .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
            // Statements are keyed by the full SQL text. clearBindings drops the previous record's
            // values before the new ones are bound.
            std::unique_ptr<DbStatement>& prepared = inserts[sql];
            if (!prepared)
                prepared = std::make_unique<DbStatement>(transaction, sql);
            DbStatement& insert = *prepared;
            insert.clearBindings();
            insert.bind(QStringLiteral("TYPEID"), posting->typeId);
            insert.bind(QStringLiteral("TRDATE"), record.date);
            // Transfers always get category 990 in the first slot, and their C1 category is not
            // looked up.
            insert.bind(QStringLiteral("CAT1"), posting->transfer ? QVariant(990) : liveCategory("C1", record.category1));
            insert.bind(QStringLiteral("CAT2"), liveCategory("C2", record.category2));
            insert.bind(QStringLiteral("CAT3"), liveCategory("C3", record.category3));
            insert.bind(QStringLiteral("RMK"), remark.isEmpty() ? QVariant() : QVariant(remark));
            insert.bind(QStringLiteral("HIGHLIGHT"), input.highlightNew ? 1 : 0);
            insert.bind(QStringLiteral("A1"), posting->first.amount);
            if (posting->second)
                insert.bind(QStringLiteral("A2"), posting->second->amount);
            insert.execute();
            // The key is stored only after the insert succeeds, in the same transaction, so a
            // record whose insert failed is not marked as received.
            remember.bind(QStringLiteral("K"), QString::fromLatin1(key));
            remember.execute();
            ++inserted;
            if (remarkChanged)
                outcome.skipped << QStringLiteral("Transaction %1: characters of its remark that cannot be stored were replaced by \"?\".").arg(describe);
        } catch (const DbError& e) {
            outcome.skipped << QStringLiteral("Transaction %1 skipped: %2").arg(describe, e.text());
        }
    }
    // Commits only when something was inserted. The counters add to the ones from earlier calls.
    if (inserted > 0) {
        transaction.commit();
        outcome.transactionsArrived = true;
        outcome.transactionsReceived += inserted;
    }
}
