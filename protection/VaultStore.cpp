/*
 * Keeps the decrypted vault text in buffer_ between open, take and save. open fills the buffer
 * from the encrypted file, from a plain copy or with an empty document; take parses it into a tree
 * and empties it; save and reencrypt fill it again and encrypt it to the file. An empty buffer
 * means not open, so take and reencrypt test isOpen first. adoptedPlain_ records which file the
 * buffer came from, so that an unreadable text moves the right file aside.
 */
#include "protection/VaultStore.h"
#include "shell/CrashPoints.h"

#include "protection/StrongFormat.h"
#include "shell/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

VaultStore::VaultStore(QString encryptedFile, QString plainFile)
    : encryptedFile_(std::move(encryptedFile))
    , plainFile_(std::move(plainFile))
{
}

QString VaultStore::fromDataFolder(const QString& dataFolder, const char* name)
{
    return QDir(dataFolder).filePath(QString::fromLatin1(name));
}

CryptoResult VaultStore::open(const SecretBytes& password)
{
    // An open buffer is kept as it is and the password is not checked again, so a second open
    // succeeds with any password.
    if (isOpen())
        return CryptoResult::done();
    // The encrypted file wins when both files exist. A failed decryption returns before the buffer
    // changes, so the buffer stays empty and isOpen stays false.
    if (QFileInfo::exists(encryptedFile_)) {
        SecretBytes text;
        CryptoResult result = EncryptedFile::decryptToBytes(encryptedFile_, password, text);
        if (!result.ok())
            return result;
        buffer_ = std::move(text);
        adoptedPlain_ = false;
    } else if (QFileInfo::exists(plainFile_)) {
        QFile plain(plainFile_);
        if (!plain.open(QIODevice::ReadOnly))
            return {CryptoResult::Status::InputUnreadable,
                    CryptoMessages::inputUnreadable() + QStringLiteral("\r\n") + QDir::toNativeSeparators(plainFile_)};
        QByteArray bytes = plain.readAll();
        buffer_ = SecretBytes::takeFrom(bytes);
        // This flag makes a failed read in take move the plain file aside instead of the encrypted
        // one.
        adoptedPlain_ = true;
    }
    // An empty file, or no file at all, gives the empty document, so after a successful open the
    // buffer is never empty and isOpen is true.
    if (buffer_.isEmpty()) {
        QByteArray empty = VaultXml::emptyDocument();
        buffer_ = SecretBytes::takeFrom(empty);
    }
    return CryptoResult::done();
}

VaultStore::Loaded VaultStore::take(const QDate& today)
{
    Loaded loaded;
    if (!isOpen()) {
        // Not opened with a password: nothing to show, and nothing may be written over the file.
        loaded.saveAllowed = false;
        return loaded;
    }
    VaultXml::ReadResult read = VaultXml::read(buffer_.view(), loaded.vault);
    // Only Malformed text is cut and read again; a Refused text, which declares a document type,
    // is not repaired.
    if (!read.ok() && read.status == VaultXml::ReadStatus::Malformed) {
        QByteArray fixed = VaultXml::repaired(buffer_.view());
        if (!fixed.isEmpty()) {
            read = VaultXml::read(fixed, loaded.vault);
            if (read.ok())
                loaded.notices << QStringLiteral("The password vault had damage after its end; the damaged part was "
                                                 "dropped.");
        }
        SecretBytes::takeFrom(fixed);
    }
    if (!read.ok()) {
        // The unreadable vault is kept as it is; the section starts empty.
        loaded.vault = VaultFolder{};
        const QString damaged = adoptedPlain_ ? plainFile_ : encryptedFile_;
        if (QFileInfo::exists(damaged)) {
            // The unreadable file is renamed to Passwords1 with its own suffix, so Passwords.xml
            // becomes Passwords1.xml. If that name exists or the rename fails, AppPaths::moveAside
            // picks another name, and an empty result from it means the file stayed in place.
            QString keptAs = QFileInfo(damaged).dir().filePath(QStringLiteral("Passwords1.") + QFileInfo(damaged).suffix());
            if (QFileInfo::exists(keptAs) || !QFile::rename(damaged, keptAs))
                keptAs = AppPaths::moveAside(damaged, today);
            if (keptAs.isEmpty()) {
                // This flag tells the caller not to save the empty vault over the file that could
                // not be moved.
                loaded.saveAllowed = false;
                loaded.notices << QStringLiteral("The password vault %1 cannot be read (%2) and could not be moved "
                                                 "aside; it will not be overwritten.")
                                      .arg(QDir::toNativeSeparators(damaged), read.error);
            } else {
                loaded.notices << QStringLiteral("The password vault %1 cannot be read (%2). It was kept as %3 and an "
                                                 "empty vault was started.")
                                      .arg(QDir::toNativeSeparators(damaged), read.error,
                                           QDir::toNativeSeparators(keptAs));
            }
        }
        adoptedPlain_ = false;
    }
    // The buffer is cleared on every path, so after take isOpen is false until open or save fills
    // the buffer again.
    buffer_.clear();
    return loaded;
}

CryptoResult VaultStore::save(const VaultFolder& vault, const SecretBytes& password)
{
    QByteArray text = VaultXml::write(vault);
    // The written text stays in the buffer, so the store remains open after a save.
    buffer_ = SecretBytes::takeFrom(text);
    return saveBuffer(password);
}

CryptoResult VaultStore::saveBuffer(const SecretBytes& password)
{
    // With an empty buffer nothing is written, and success is reported.
    if (buffer_.isEmpty())
        return CryptoResult::done();
    // strongFormat_ chooses the writer; both write to the same encrypted file name.
    CryptoResult result = strongFormat_ ? StrongFormat::encryptToFile(buffer_, encryptedFile_, password)
                                        : EncryptedFile::encryptToFile(buffer_, encryptedFile_, password);
    if (result.ok())
        crashPoint("vault.saved");
    // The plain copy is removed only after a successful encrypted write, so a failed save leaves
    // the adopted copy in place.
    if (result.ok() && QFileInfo::exists(plainFile_)) {
        // The plain copy served only until the vault was stored encrypted.
        QFile::remove(plainFile_);
        adoptedPlain_ = false;
    }
    return result;
}

CryptoResult VaultStore::reencrypt(const SecretBytes& oldPassword, const SecretBytes& newPassword)
{
    // When closed, the buffer is filled by opening with the old password, which checks that
    // password. When already open, the old password is not used and the current buffer is written
    // under the new one.
    if (!isOpen()) {
        CryptoResult opened = open(oldPassword);
        if (!opened.ok())
            return opened;
    }
    return saveBuffer(newPassword);
}
