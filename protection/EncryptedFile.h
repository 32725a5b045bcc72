#pragma once
#include "protection/AtomicFile.h"
#include "protection/SecretBytes.h"

#include <QString>

// The outcome of one of the encrypted-file routines: done, or why not, with the text the user sees.
struct CryptoResult
{
    enum class Status {
        Done,
        InputUnreadable,  // the input could not be opened or read
        OutputUnwritable, // the output could not be created or written (a full disk, a missing folder)
        OutputExists,     // the output exists and may not be replaced
        WrongPassword,    // the check block does not match
        NotEncrypted,     // shorter than a check block
        CheckFailed,      // the written file did not read back as expected
    };
    Status status = Status::Done;
    QString message;

    bool ok() const { return status == Status::Done; }
    static CryptoResult done() { return {}; }
};

// The four routines over the stored format (StoredCipher). None of them ever damages its input:
// - decryption checks the password against the check block before any output exists, writes a
//   temporary file beside the output and renames it into place;
// - encryption writes a temporary file, checks its length (input + 32) and its check block,
//   flushes it to disk and only then renames it over the output.
// They never delete their input; the caller decides that once the output is in place.
namespace EncryptedFile {

using Replace = AtomicFile::Replace;

CryptoResult encryptFile(const QString& plainPath, const QString& encryptedPath, const SecretBytes& password,
                         Replace replace = Replace::Allowed);
CryptoResult decryptFile(const QString& encryptedPath, const QString& plainPath, const SecretBytes& password,
                         Replace replace = Replace::Refused);
CryptoResult encryptToFile(const SecretBytes& plain, const QString& encryptedPath, const SecretBytes& password);
CryptoResult decryptToBytes(const QString& encryptedPath, const SecretBytes& password, SecretBytes& plain);

// Whether password opens the encrypted file (its check block matches); reads 32 bytes only.
CryptoResult checkPassword(const QString& encryptedPath, const SecretBytes& password);

} // namespace EncryptedFile

// The texts of these routines; the historic ones keep their spelling.
namespace CryptoMessages {
inline QString wrongPassword() { return QStringLiteral("Incorrect username or password!"); }
inline QString databaseLocked()
{
    return QStringLiteral("Unable to open the database file. It is used by some other application.\n\rEncrypion aborted.");
}
inline QString outputUnwritable() { return QStringLiteral("Unable to open the output file"); }
inline QString inputUnreadable() { return QStringLiteral("Unable to open the in file"); }
inline QString outputNotCreated() { return QStringLiteral("Unable to open then out file"); }
} // namespace CryptoMessages
