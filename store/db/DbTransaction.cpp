/*
 * Wraps one engine transaction on a Database's attachment and starts it lazily: start builds the
 * transaction parameters for the chosen mode, and handle calls start so statements get a running
 * transaction without asking. commit and rollback end it and clear the handle, commitRetaining
 * keeps it open, and the destructor rolls back whatever is still active. Engine failures inside
 * each block come out as DbError through fbCall.
 */
#include "store/db/DbTransaction.h"

#include "store/db/Database.h"
#include "store/db/DbError.h"
#include "store/db/FbStatus.h"

using namespace Firebird;

DbTransaction::DbTransaction(Database& database, Mode mode) : database_(database), mode_(mode) {}

DbTransaction::~DbTransaction()
{
    try {
        // Only DbError is swallowed here; rollback has already cleared the handle, so nothing is
        // tried twice.
        rollback();
    } catch (const DbError&) {
        // Nothing more can be done for a transaction whose attachment is gone.
    }
}

void DbTransaction::start()
{
    if (transaction_)
        return;
    if (!database_.isAttached())
        throw DbError(QStringLiteral("The database is not open."));
    fbCall([&] {
        FbStatus status;
        IXpbBuilder* tpb = FirebirdClient::util()->getXpbBuilder(&status, IXpbBuilder::TPB, nullptr, 0);
        switch (mode_) {
        case Mode::ReadOnly:
            tpb->insertTag(&status, isc_tpb_read);
            tpb->insertTag(&status, isc_tpb_read_committed);
            tpb->insertTag(&status, isc_tpb_rec_version);
            // A read-only transaction fails at once on a lock conflict instead of waiting.
            tpb->insertTag(&status, isc_tpb_nowait);
            break;
        case Mode::ReadWrite:
            tpb->insertTag(&status, isc_tpb_write);
            tpb->insertTag(&status, isc_tpb_read_committed);
            tpb->insertTag(&status, isc_tpb_rec_version);
            tpb->insertTag(&status, isc_tpb_wait);
            // Waits up to 10 seconds for a conflicting lock before failing.
            tpb->insertInt(&status, isc_tpb_lock_timeout, 10);
            break;
        case Mode::Snapshot:
            tpb->insertTag(&status, isc_tpb_write);
            tpb->insertTag(&status, isc_tpb_concurrency);
            tpb->insertTag(&status, isc_tpb_wait);
            tpb->insertInt(&status, isc_tpb_lock_timeout, 10);
            break;
        }
        transaction_ = database_.handle()->startTransaction(&status, tpb->getBufferLength(&status),
                                                            tpb->getBuffer(&status));
        tpb->dispose();
    });
}

ITransaction* DbTransaction::handle()
{
    start();
    return transaction_;
}

void DbTransaction::commit()
{
    if (!transaction_)
        return;
    fbCall([&] {
        FbStatus status;
        transaction_->commit(&status);
        // Cleared only after the engine accepts the commit: when commit throws, the transaction
        // stays active and the destructor rolls it back.
        transaction_ = nullptr;
    });
}

void DbTransaction::commitRetaining()
{
    if (!transaction_)
        return;
    fbCall([&] {
        FbStatus status;
        transaction_->commitRetaining(&status);
    });
}

void DbTransaction::rollback()
{
    if (!transaction_)
        return;
    ITransaction* transaction = transaction_;
    // Cleared before the engine call, so a failed rollback still leaves this object inactive and
    // the destructor does not try again.
    transaction_ = nullptr;
    fbCall([&] {
        FbStatus status;
        try {
            transaction->rollback(&status);
        } catch (...) {
            transaction->release();
            throw;
        }
    });
}
