#include "protection/DatabaseAtRest.h"
#include "shell/CrashPoints.h"

#include "protection/StrongFormat.h"
#include "shell/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

ProtectedFiles ProtectedFiles::from(const AppPaths& paths)
{
    return {paths.databaseFile, paths.encryptedDatabaseFile, paths.vaultPlainFile, paths.vaultEncryptedFile};
}

namespace DatabaseAtRest {

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Moves a file aside under a dated name; the new name for the user, or a failure.
bool setAside(const QString& path, const QDate& today, QStringList& notices, CryptoResult& failure)
{
    const QString keptAs = AppPaths::moveAside(path, today);
    if (keptAs.isEmpty()) {
        failure = {CryptoResult::Status::OutputUnwritable,
                   QStringLiteral("The older file %1 could not be moved aside; nothing was changed.").arg(shown(path))};
        return false;
    }
    notices << QStringLiteral("The older file %1 was kept as %2.").arg(shown(path), shown(keptAs));
    return true;
}

// Whether two files hold the same bytes (a copy that only the order of a crashed close left
// behind, which needs no keeping aside).
bool sameContent(const QString& a, const QString& b)
{
    QFile first(a);
    QFile second(b);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) || first.size() != second.size())
        return false;
    constexpr qint64 chunk = 1 << 16;
    while (!first.atEnd()) {
        const QByteArray x = first.read(chunk);
        if (x.isEmpty() || x != second.read(chunk))
            return false;
    }
    return true;
}

} // namespace

StartCase examine(const ProtectedFiles& files)
{
    const QFileInfo plain(files.database);
    const QFileInfo encrypted(files.encrypted);
    if (!plain.exists())
        return encrypted.exists() ? StartCase::EncryptedOnly : StartCase::Neither;
    if (!encrypted.exists())
        return StartCase::PlainOnly;
    // The encrypted file is written from the plain one: on a tie it holds the same data.
    return plain.lastModified() > encrypted.lastModified() ? StartCase::PlainIsNewer : StartCase::EncryptedIsNewer;
}

UnlockResult unlock(const ProtectedFiles& files, const SecretBytes& password, const QDate& today)
{
    UnlockResult result;
    const StartCase found = examine(files);
    switch (found) {
    case StartCase::Neither:
        result.crypto = {CryptoResult::Status::InputUnreadable,
                         QStringLiteral("Data file is missing. Please re-install the program.")};
        return result;
    case StartCase::PlainOnly:
        return result;
    case StartCase::PlainIsNewer: {
        // The plain file is readable as it is, so the stale copy's password guards nothing; asking
        // for it would lock out a user whose password changed before that copy went stale. The
        // copy is kept aside, and the password typed now (checked by the vault) is the new key.
        // A start cut short after its decryption leaves an encrypted copy of the same data: that
        // one simply goes, so that repeated crashes do not pile up copies.
        const QString check = files.database + QStringLiteral(".decrypted");
        QFile::remove(check);
        const bool same = EncryptedFile::decryptFile(files.encrypted, check, password).ok()
                       && sameContent(check, files.database);
        QFile::remove(check);
        if (same)
            QFile::remove(files.encrypted);
        else
            setAside(files.encrypted, today, result.notices, result.crypto);
        return result;
    }
    case StartCase::EncryptedOnly:
    case StartCase::EncryptedIsNewer:
        break;
    }
    // Decrypted beside the database first; the older plain file moves aside only once the
    // decrypted one is complete.
    const QString decrypted = files.database + QStringLiteral(".decrypted");
    QFile::remove(decrypted); // a leftover of an interrupted start, a copy of the encrypted data
    result.crypto = EncryptedFile::decryptFile(files.encrypted, decrypted, password);
    if (!result.ok())
        return result;
    crashPoint("unlock.decrypted");
    // A close cut short after its encryption leaves the plain file it encrypted: the same data,
    // replaced without keeping a copy.
    if (found == StartCase::EncryptedIsNewer && !sameContent(decrypted, files.database)
        && !setAside(files.database, today, result.notices, result.crypto)) {
        QFile::remove(decrypted);
        return result;
    }
    // rename(2) replaces a plain file of the same content in one step (QFile::rename would refuse).
    if (std::rename(QFile::encodeName(decrypted).constData(), QFile::encodeName(files.database).constData()) != 0) {
        QFile::remove(decrypted);
        result.crypto = {CryptoResult::Status::OutputUnwritable,
                         CryptoMessages::outputNotCreated() + QStringLiteral("\r\n") + shown(files.database)};
        return result;
    }
    crashPoint("unlock.renamed");
    // Only the plain database remains while the program runs.
    QFile::remove(files.encrypted);
    SyncFolderOf(files.database);
    return result;
}

QStringList bringToRest(const ProtectedFiles& files, const CloseOptions& options, const SecretBytes& password)
{
    QStringList messages;
    const bool plainExists = QFileInfo::exists(files.database);
    if (options.useEncryption && plainExists) {
        if (!options.databaseClosed) {
            messages << QStringLiteral("The database could not be closed, so it was not encrypted. It stays "
                                       "unencrypted in %1 until the program next closes normally.")
                            .arg(shown(files.database));
        } else if (password.isEmpty()) {
            messages << QStringLiteral("No access password was given in this run, so the database was not "
                                       "encrypted. It stays unencrypted in %1.")
                            .arg(shown(files.database));
        } else {
            const CryptoResult encrypted = options.strongFormat
                ? StrongFormat::encryptFile(files.database, files.encrypted, password)
                : EncryptedFile::encryptFile(files.database, files.encrypted, password);
            if (!encrypted.ok()) {
                messages << QStringLiteral("The database was not encrypted and stays unencrypted in %1; it will "
                                           "be encrypted at the next close.\r\n%2")
                                .arg(shown(files.database), encrypted.message);
            } else if (crashPoint("rest.encrypted"), !QFile::remove(files.database)) {
                messages << QStringLiteral("The database was encrypted, but its unencrypted copy %1 could not be "
                                           "removed.")
                                .arg(shown(files.database));
            } else {
                SyncFolderOf(files.database);
            }
        }
    } else if (!options.useEncryption && plainExists && QFileInfo::exists(files.encrypted)) {
        // Protection switched off: the plain file is the database, the encrypted copy is stale.
        QFile::remove(files.encrypted);
    }
    if (QFileInfo::exists(files.vaultEncrypted) && QFileInfo::exists(files.vaultPlain))
        QFile::remove(files.vaultPlain);
    return messages;
}

} // namespace DatabaseAtRest
