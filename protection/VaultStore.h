#pragma once
#include "protection/EncryptedFile.h"
#include "protection/VaultDocument.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The vault's files and its buffer: the decrypted XML text held in memory between visits of the
// section.
//
// Files in the data folder: "Passwords.enc" (the vault, encrypted like the database), "Passwords.xml"
// (a plain vault of earlier versions, adopted once), "Passwords1.enc" (where a vault whose text
// cannot be read or repaired is moved, so that it is never overwritten by an empty save).
class VaultStore
{
public:
    VaultStore(QString encryptedFile, QString plainFile);
    static QString fromDataFolder(const QString& dataFolder, const char* name);

    const QString& encryptedFile() const { return encryptedFile_; }
    const QString& plainFile() const { return plainFile_; }

    // Makes sure the buffer holds the vault: decrypts "Passwords.enc", or adopts a plain
    // "Passwords.xml" (kept until the first verified encrypted save), or starts an empty vault.
    // A wrong password leaves the buffer empty and changes no file.
    CryptoResult open(const SecretBytes& password);
    bool isOpen() const { return !buffer_.isEmpty(); }
    // Saves in the strong format (the user's opt-in); reading takes either format.
    void setStrongFormat(bool on) { strongFormat_ = on; }
    void close() { buffer_.clear(); }

    struct Loaded
    {
        VaultFolder vault;
        QStringList notices; // repairs and files moved aside, for the user
        bool saveAllowed = true; // false when an unreadable vault could not be kept aside
    };
    // Reads the buffer (repairing a text that has trailing damage). A text that cannot be read
    // moves "Passwords.enc" aside to "Passwords1.enc" (or a dated name when that exists) and
    // gives an empty vault. The buffer is emptied: the data lives in the caller's tree now.
    // Without open() first, the result is empty and may not be saved.
    Loaded take(const QDate& today);

    // Writes the tree into the buffer and encrypts it into "Passwords.enc" (verified, atomic).
    // After a verified save the plain "Passwords.xml" copy is removed.
    CryptoResult save(const VaultFolder& vault, const SecretBytes& password);
    // Re-encrypts the current buffer or file under another password (a password change).
    CryptoResult reencrypt(const SecretBytes& oldPassword, const SecretBytes& newPassword);

private:
    CryptoResult saveBuffer(const SecretBytes& password);

    QString encryptedFile_;
    QString plainFile_;
    SecretBytes buffer_;
    bool adoptedPlain_ = false;
    bool strongFormat_ = false;
};
