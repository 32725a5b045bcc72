/*
 * Encrypts and decrypts whole files, or a file and an in-memory buffer, in the stored format;
 * files that begin like the strong format are handed to StrongFormat instead. Each routine opens
 * its input, builds a StoredCipher for the password and pushes the bytes through streamThrough, or
 * a chunk loop for in-memory input, into an AtomicFile whose temporary file reaches its place only
 * through commit. Encryption goes through writeEncrypted: check block first, then data, then a
 * read-back of the temporary file before commit. Decryption matches the check block before any
 * output is opened, so a wrong password leaves nothing behind.
 */
#include "protection/EncryptedFile.h"
#include "shell/CrashPoints.h"

#include "protection/StoredCipher.h"
#include "protection/StrongFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/crypto.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using Status = CryptoResult::Status;

// Builds the text the user sees: the message, then CR LF and the path in native form, then ": "
// and the reason. Each added part is left out when empty, so a call with only a message gives just
// that line.
CryptoResult failure(Status status, const QString& text, const QString& path = {}, const QString& why = {})
{
    QString message = text;
    if (!path.isEmpty())
        message += QStringLiteral("\r\n") + QDir::toNativeSeparators(path);
    if (!why.isEmpty())
        message += QStringLiteral(": ") + why;
    return {status, message};
}

// One fixed buffer per run, wiped when done: memory use does not depend on the file size. Files
// are read and written 128 stored chunks at a time (the chaining runs on across chunks, so the
// bytes are the same), which keeps the system calls per megabyte few.
struct ChunkBuffer
{
    // Sized to 128 stored chunks: streamThrough fills as much as it can, while encryptToFile uses
    // only the first ChunkSize bytes. The destructor wipes it because it has held plain text.
    std::vector<unsigned char> bytes = std::vector<unsigned char>(StoredCipher::ChunkSize * 128);
    ~ChunkBuffer() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

// Reads the check block of an open encrypted file and compares it with the password's.
CryptoResult matchCheckBlock(QFile& in, StoredCipher& cipher)
{
    std::array<unsigned char, StoredCipher::CheckBlockSize> stored{};
    // Reads exactly CheckBlockSize bytes from the freshly opened file, so the data stream that
    // follows starts at the byte after the block.
    const qint64 got = in.read(reinterpret_cast<char*>(stored.data()), qint64(stored.size()));
    if (got < 0)
        return failure(Status::InputUnreadable, CryptoMessages::inputUnreadable(), in.fileName(), in.errorString());
    if (got < qint64(stored.size()))
        return failure(Status::NotEncrypted,
                       QStringLiteral("The file is too short to be an encrypted file (%1 bytes).").arg(got),
                       in.fileName());
    const StoredCipher::CheckBlock expected = cipher.checkBlock();
    // CRYPTO_memcmp takes the same time wherever the bytes differ, so the comparison's timing does
    // not show how much of the block matched.
    if (CRYPTO_memcmp(expected.data(), stored.data(), stored.size()) != 0)
        return {Status::WrongPassword, CryptoMessages::wrongPassword()};
    return CryptoResult::done();
}

// Streams in through the cipher into out, chunk by chunk; the chaining runs on across chunks.
template <typename Sink>
CryptoResult streamThrough(QFile& in, StoredCipher& cipher, Sink&& sink)
{
    ChunkBuffer buffer;
    // Called once per stream, before any data and never between chunks.
    cipher.restart();
    for (;;) {
        const qint64 got = in.read(reinterpret_cast<char*>(buffer.bytes.data()), qint64(buffer.bytes.size()));
        if (got < 0)
            return failure(Status::InputUnreadable, CryptoMessages::inputUnreadable(), in.fileName(), in.errorString());
        if (got == 0)
            break;
        // Works in place in the cipher's direction, so from here on the buffer holds the output
        // that the sink receives.
        cipher.process(buffer.bytes.data(), buffer.bytes.data(), std::size_t(got));
        CryptoResult written = sink(buffer.bytes.data(), std::size_t(got));
        crashPoint("crypt.chunk");
        if (!written.ok())
            return written;
        // A read shorter than the buffer is taken as the end of the file and saves one more read
        // call. A file whose length is an exact multiple of the buffer ends on the zero-byte read
        // instead.
        if (got < qint64(buffer.bytes.size()))
            break;
    }
    return CryptoResult::done();
}

// The written file reads back with the expected length and check block.
CryptoResult verifyEncrypted(const QString& path, qint64 plainLength, const StoredCipher::CheckBlock& expected)
{
    QFile written(path);
    if (!written.open(QIODevice::ReadOnly))
        return failure(Status::CheckFailed, QStringLiteral("The encrypted file could not be read back"), path,
                       written.errorString());
    // Expected size is the plain length plus the check block. A 1,000-byte database must give
    // 1,000 + CheckBlockSize bytes, so a write cut short, for example by a full disk, is caught
    // before commit.
    if (written.size() != plainLength + qint64(StoredCipher::CheckBlockSize))
        return failure(Status::CheckFailed,
                       QStringLiteral("The encrypted file has %1 bytes where %2 were expected")
                           .arg(written.size())
                           .arg(plainLength + qint64(StoredCipher::CheckBlockSize)),
                       path);
    const QByteArray head = written.read(qint64(expected.size()));
    if (head.size() != qsizetype(expected.size()) || std::memcmp(head.constData(), expected.data(), expected.size()) != 0)
        return failure(Status::CheckFailed, QStringLiteral("The encrypted file does not start with its check block"), path);
    return CryptoResult::done();
}

// plainLength is taken by reference because encryptFile only counts it while writeData runs. A
// copy taken at the call would still be 0, and the read-back would then refuse every non-empty
// file.
CryptoResult writeEncrypted(AtomicFile& out, StoredCipher& cipher, const QString& encryptedPath,
                            const std::function<CryptoResult(AtomicFile&)>& writeData, const qint64& plainLength,
                            EncryptedFile::Replace replace)
{
    QString why;
    if (!out.open(&why))
        return failure(Status::OutputUnwritable, CryptoMessages::outputUnwritable(), encryptedPath, why);
    const StoredCipher::CheckBlock check = cipher.checkBlock();
    // The check block goes first, matching the layout that matchCheckBlock reads on decryption.
    if (!out.write(check.data(), check.size(), &why))
        return failure(Status::OutputUnwritable, CryptoMessages::outputUnwritable(), encryptedPath, why);
    CryptoResult data = writeData(out);
    if (!data.ok())
        return data;
    crashPoint("encrypt.temporary-written");
    // Checks the temporary file, not the output path, so a bad write never reaches commit and the
    // previous output stays in place.
    CryptoResult verified = verifyEncrypted(out.temporaryPath(), plainLength, check);
    if (!verified.ok())
        return verified;
    if (!out.commit(replace, &why)) {
        // With Replace::Refused, an output that appeared after encryptFile's early check is
        // reported as OutputExists rather than as a write failure.
        if (replace == EncryptedFile::Replace::Refused && QFileInfo::exists(encryptedPath))
            return failure(Status::OutputExists, QStringLiteral("The output file exists and is left as it is"),
                           encryptedPath);
        return failure(Status::OutputUnwritable, CryptoMessages::outputUnwritable(), encryptedPath, why);
    }
    return CryptoResult::done();
}

} // namespace

// Whether the file starts like the strong format (read transparently beside the stored one).
static bool startsStrong(const QString& path)
{
    // A file that cannot be opened counts as not strong, so the stored-format path then reports it
    // as unreadable.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && StrongFormat::isStrong(file.read(8));
}

namespace EncryptedFile {

CryptoResult encryptFile(const QString& plainPath, const QString& encryptedPath, const SecretBytes& password,
                         Replace replace)
{
    QFile in(plainPath);
    if (!in.open(QIODevice::ReadOnly))
        return failure(Status::InputUnreadable, CryptoMessages::databaseLocked(), plainPath, in.errorString());
    // Refused here, before anything is created; writeEncrypted checks again at commit time.
    if (replace == Replace::Refused && QFileInfo::exists(encryptedPath))
        return failure(Status::OutputExists, QStringLiteral("The output file exists and is left as it is"),
                       encryptedPath);
    StoredCipher cipher(password, StoredCipher::Direction::Encrypt);
    AtomicFile out(encryptedPath);
    qint64 plainLength = 0;
    // Adds each chunk's size to plainLength as it is written, for the length check in
    // writeEncrypted.
    const auto writeData = [&](AtomicFile& file) {
        return streamThrough(in, cipher, [&](const unsigned char* bytes, std::size_t size) {
            QString why;
            plainLength += qint64(size);
            if (!file.write(bytes, size, &why))
                return failure(Status::OutputUnwritable, CryptoMessages::outputUnwritable(), encryptedPath, why);
            return CryptoResult::done();
        });
    };
    return writeEncrypted(out, cipher, encryptedPath, writeData, plainLength, replace);
}

CryptoResult decryptFile(const QString& encryptedPath, const QString& plainPath, const SecretBytes& password,
                         Replace replace)
{
    // Strong-format files go wholly to StrongFormat, under the same Replace rule.
    if (startsStrong(encryptedPath))
        return StrongFormat::decryptFile(encryptedPath, plainPath, password, replace);
    QFile in(encryptedPath);
    if (!in.open(QIODevice::ReadOnly))
        return failure(Status::InputUnreadable, CryptoMessages::inputUnreadable(), encryptedPath, in.errorString());
    StoredCipher cipher(password, StoredCipher::Direction::Decrypt);
    // The password first: a wrong one creates nothing at all.
    CryptoResult matched = matchCheckBlock(in, cipher);
    if (!matched.ok())
        return matched;
    // Tested only after the password matched, so a wrong password is reported as such even when
    // the output exists.
    if (replace == Replace::Refused && QFileInfo::exists(plainPath))
        return failure(Status::OutputExists, QStringLiteral("The output file exists and is left as it is"), plainPath);
    AtomicFile out(plainPath);
    QString why;
    if (!out.open(&why))
        return failure(Status::OutputUnwritable, CryptoMessages::outputNotCreated(), plainPath, why);
    qint64 written = 0;
    CryptoResult streamed = streamThrough(in, cipher, [&](const unsigned char* bytes, std::size_t size) {
        QString error;
        written += qint64(size);
        if (!out.write(bytes, size, &error))
            return failure(Status::OutputUnwritable, CryptoMessages::outputNotCreated(), plainPath, error);
        return CryptoResult::done();
    });
    if (!streamed.ok())
        return streamed;
    // The plain file must be the encrypted size minus the check block: a 1,032-byte input must
    // give 1,032 - CheckBlockSize bytes. A shorter result means the stream stopped early, and it
    // is not committed.
    if (QFileInfo(out.temporaryPath()).size() != in.size() - qint64(StoredCipher::CheckBlockSize))
        return failure(Status::CheckFailed, QStringLiteral("The decrypted file is shorter than expected"), plainPath);
    if (!out.commit(replace, &why)) {
        if (replace == Replace::Refused && QFileInfo::exists(plainPath))
            return failure(Status::OutputExists, QStringLiteral("The output file exists and is left as it is"),
                           plainPath);
        return failure(Status::OutputUnwritable, CryptoMessages::outputNotCreated(), plainPath, why);
    }
    return CryptoResult::done();
}

CryptoResult encryptToFile(const SecretBytes& plain, const QString& encryptedPath, const SecretBytes& password)
{
    StoredCipher cipher(password, StoredCipher::Direction::Encrypt);
    AtomicFile out(encryptedPath);
    const auto writeData = [&](AtomicFile& file) {
        ChunkBuffer buffer;
        cipher.restart();
        // Processes the caller's buffer in ChunkSize pieces into the ChunkBuffer, the last piece
        // possibly shorter. An empty input writes only the check block.
        for (std::size_t offset = 0; offset < plain.size(); offset += StoredCipher::ChunkSize) {
            const std::size_t size = std::min(StoredCipher::ChunkSize, plain.size() - offset);
            cipher.process(plain.data() + offset, buffer.bytes.data(), size);
            QString why;
            if (!file.write(buffer.bytes.data(), size, &why))
                return failure(Status::OutputUnwritable, CryptoMessages::outputNotCreated(), encryptedPath, why);
        }
        return CryptoResult::done();
    };
    const qint64 plainLength = qint64(plain.size());
    // Always replaces an existing output.
    return writeEncrypted(out, cipher, encryptedPath, writeData, plainLength, Replace::Allowed);
}

CryptoResult decryptToBytes(const QString& encryptedPath, const SecretBytes& password, SecretBytes& plain)
{
    if (startsStrong(encryptedPath))
        return StrongFormat::decryptToBytes(encryptedPath, password, plain);
    // Cleared first, so on the stored path every failure, a wrong password included, returns an
    // empty buffer.
    plain.clear();
    QFile in(encryptedPath);
    if (!in.open(QIODevice::ReadOnly))
        return failure(Status::InputUnreadable, CryptoMessages::inputUnreadable(), encryptedPath, in.errorString());
    StoredCipher cipher(password, StoredCipher::Direction::Decrypt);
    CryptoResult matched = matchCheckBlock(in, cipher);
    if (!matched.ok())
        return matched;
    CryptoResult streamed = streamThrough(in, cipher, [&](const unsigned char* bytes, std::size_t size) {
        plain.append(reinterpret_cast<const char*>(bytes), size);
        return CryptoResult::done();
    });
    // A read failure midway discards the part already decrypted.
    if (!streamed.ok())
        plain.clear();
    return streamed;
}

CryptoResult checkPassword(const QString& encryptedPath, const SecretBytes& password)
{
    // For the strong format the password check is a full decryption into a throwaway buffer.
    if (startsStrong(encryptedPath)) {
        SecretBytes plain;
        return StrongFormat::decryptToBytes(encryptedPath, password, plain);
    }
    QFile in(encryptedPath);
    if (!in.open(QIODevice::ReadOnly))
        return failure(Status::InputUnreadable, CryptoMessages::inputUnreadable(), encryptedPath, in.errorString());
    StoredCipher cipher(password, StoredCipher::Direction::Decrypt);
    // Reads only the check block; the rest of the file is never read.
    return matchCheckBlock(in, cipher);
}

} // namespace EncryptedFile
