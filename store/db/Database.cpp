/*
 * Opens and creates Firebird databases and runs SQL on an attachment, using the engine's object
 * interface. Each engine call is made inside fbCall with a fresh status. Each attach starts from
 * the same parameter buffer: user name and WIN1252 connection character set, to which create and
 * setForcedWrites add their own settings. A Database owns its IAttachment until detach clears it,
 * and the destructor detaches as well.
 */
#include "store/db/Database.h"

#include "store/db/DbError.h"
#include "store/db/DbTransaction.h"
#include "store/db/FbStatus.h"
#include "store/db/SqlText.h"

#include <QFileInfo>

using namespace Firebird;

namespace {

// SQL dialect 3 is used both when creating a database and for every executed statement.
constexpr unsigned Dialect = 3;

IXpbBuilder* connectionParameters(FbStatus& status)
{
    // The caller must dispose the returned builder once its buffer has been passed to the engine.
    IXpbBuilder* dpb = FirebirdClient::util()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
    // Embedded access checks no password; the engine's administrator name is all it needs.
    dpb->insertString(&status, isc_dpb_user_name, "SYSDBA");
    dpb->insertString(&status, isc_dpb_lc_ctype, "WIN1252");
    return dpb;
}

QByteArray nativePath(const QString& path)
{
    // A relative path resolves against the current directory before it is converted to the local
    // 8-bit encoding.
    return QFileInfo(path).absoluteFilePath().toLocal8Bit();
}

} // namespace

Database::Database(IAttachment* attachment, QString path) : attachment_(attachment), path_(std::move(path)) {}

Database::~Database()
{
    try {
        detach();
    } catch (const DbError&) {
        // A failed detach at teardown leaves nothing to save; the engine cleans up the attachment.
    }
}

std::unique_ptr<Database> Database::attach(const QString& path)
{
    return fbCall([&] {
        FbStatus status;
        IXpbBuilder* dpb = connectionParameters(status);
        const QByteArray file = nativePath(path);
        IAttachment* attachment = FirebirdClient::provider()->attachDatabase(
            &status, file.constData(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
        dpb->dispose();
        // The path is stored as given, not as the absolute form passed to the engine.
        return std::unique_ptr<Database>(new Database(attachment, path));
    });
}

std::unique_ptr<Database> Database::create(const QString& path, const CreateOptions& options)
{
    return fbCall([&] {
        FbStatus status;
        IXpbBuilder* dpb = connectionParameters(status);
        // These settings apply only when the database is created; a plain attach sends just the
        // connection parameters.
        dpb->insertInt(&status, isc_dpb_page_size, options.pageSize);
        dpb->insertInt(&status, isc_dpb_sql_dialect, Dialect);
        dpb->insertString(&status, isc_dpb_set_db_charset, "WIN1252");
        dpb->insertInt(&status, isc_dpb_force_write, options.forcedWrites ? 1 : 0);
        const QByteArray file = nativePath(path);
        IAttachment* attachment = FirebirdClient::provider()->createDatabase(
            &status, file.constData(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
        dpb->dispose();
        return std::unique_ptr<Database>(new Database(attachment, path));
    });
}

void Database::setForcedWrites(const QString& path, bool on)
{
    fbCall([&] {
        FbStatus status;
        IXpbBuilder* dpb = connectionParameters(status);
        dpb->insertInt(&status, isc_dpb_force_write, on ? 1 : 0);
        const QByteArray file = nativePath(path);
        // The attachment exists only to carry the forced-writes flag in its parameters and is
        // detached straight away.
        IAttachment* attachment = FirebirdClient::provider()->attachDatabase(
            &status, file.constData(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
        dpb->dispose();
        attachment->detach(&status);
    });
}

void Database::detach()
{
    if (!attachment_)
        return;
    IAttachment* attachment = attachment_;
    // The member is cleared before the engine call, so a second detach, including the
    // destructor's, does nothing even if this one throws.
    attachment_ = nullptr;
    fbCall([&] {
        FbStatus status;
        try {
            attachment->detach(&status);
        } catch (...) {
            // On failure the interface reference is released before the error is passed on, so the
            // attachment is not left held.
            attachment->release();
            throw;
        }
    });
}

void Database::executeImmediate(const QString& sql)
{
    DbTransaction transaction(*this, DbTransaction::Mode::ReadWrite);
    executeImmediate(transaction, sql);
    // Commit is reached only when the statement did not throw.
    transaction.commit();
}

void Database::executeImmediate(DbTransaction& transaction, const QString& sql)
{
    // Throws once detach has cleared the attachment.
    if (!attachment_)
        throw DbError(QStringLiteral("The database is not open."));
    const QByteArray text = SqlText::encode(sql);
    fbCall([&] {
        FbStatus status;
        // The statement runs with the transaction's handle and no input or output messages, so it
        // can return no rows.
        attachment_->execute(&status, transaction.handle(), 0, text.constData(), Dialect, nullptr, nullptr,
                             nullptr, nullptr);
    });
}
