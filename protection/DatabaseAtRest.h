#pragma once
#include "protection/EncryptedFile.h"

#include <QDate>
#include <QString>
#include <QStringList>

class AppPaths;

// The data folder's files that protection looks after.
struct ProtectedFiles
{
    QString database;       // "Tallicor.mdb", the plain database the engine opens
    QString encrypted;      // "Tallicor.enc", the database at rest
    QString vaultPlain;     // "Passwords.xml", a plain vault from earlier versions
    QString vaultEncrypted; // "Passwords.enc"

    static ProtectedFiles from(const AppPaths& paths);
};

// The database between runs: encrypted at close, decrypted at start.
//
// At start, when a plain and an encrypted database both exist (an encryption that failed at the
// last close, a crash between the steps), the newer one wins and the other is moved aside under a
// dated name, never overwritten: a start never replaces newer data with older.
namespace DatabaseAtRest {

enum class StartCase {
    Neither,          // nothing to open
    PlainOnly,        // open as it is
    EncryptedOnly,    // decrypt
    EncryptedIsNewer, // decrypt; the older plain file is moved aside
    PlainIsNewer,     // open the plain file; the older encrypted file is moved aside
};
StartCase examine(const ProtectedFiles& files);

struct UnlockResult
{
    CryptoResult crypto;
    QStringList notices; // files moved aside, for the user
    bool ok() const { return crypto.ok(); }
};

// The start-up step after the password was typed (and opened the vault): brings the folder to
// one plain database according to examine(). A wrong password changes nothing.
UnlockResult unlock(const ProtectedFiles& files, const SecretBytes& password, const QDate& today);

struct CloseOptions
{
    bool useEncryption = false;
    // The engine let go of the database: a file still attached is never encrypted (the copy
    // could miss the engine's last writes) and stays plain until a close that succeeds.
    bool databaseClosed = true;
    // Write the strong format (the user's opt-in) instead of the one the Windows program reads.
    bool strongFormat = false;
};

// The close step: encrypts the database (verified, then the plain file goes), or with protection
// off removes a stale encrypted copy; the plain vault copy goes once the encrypted vault exists.
// Nothing is lost on any failure: the plain database stays where it was. The result lists what
// the user must be told (empty when all went well).
QStringList bringToRest(const ProtectedFiles& files, const CloseOptions& options, const SecretBytes& password);

} // namespace DatabaseAtRest
