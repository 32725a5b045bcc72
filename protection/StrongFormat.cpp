/*
 * Writes and reads a chunked AES-256-GCM file format. A file starts with a header holding the
 * magic, version, PBKDF2-SHA-256 round count, random salt, nonce prefix and chunk size. Chunks of
 * up to 65536 bytes follow, each carrying a 16-byte tag. write and read share deriveKey and
 * sealChunk, and each chunk is sealed with the whole header, its number and a last flag as
 * additional data, so reordered, dropped or appended chunks fail the tag check. The public
 * functions only supply sources and sinks: a file or a SecretBytes going in, an AtomicFile or a
 * SecretBytes coming out.
 */
#include "protection/StrongFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>

namespace StrongFormat {

namespace {

using Status = CryptoResult::Status;
constexpr char Magic[] = "TLCRENC2";
constexpr std::size_t ChunkSize = 65536;
constexpr std::size_t TagSize = 16;
// Upper bound on the round count accepted from a header; read rejects anything outside 1 to
// MaxRounds before deriving a key.
constexpr int MaxRounds = 20000000;

struct Key
{
    std::array<unsigned char, 32> bytes{};
    // The derived key is cleansed when the Key goes out of scope, on every return path.
    ~Key() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

struct Header
{
    // Layout: 8-byte magic, 32-bit version at 8, 32-bit rounds at 12, 16-byte salt at 16, 8-byte
    // nonce prefix at 32, 32-bit chunk size at 40, with every integer little-endian.
    std::array<unsigned char, HeaderSize> bytes{};
    int rounds() const { return int(qFromLittleEndian<quint32>(bytes.data() + 12)); }
    const unsigned char* salt() const { return bytes.data() + 16; }
    const unsigned char* noncePrefix() const { return bytes.data() + 32; }
    std::size_t chunkSize() const { return qFromLittleEndian<quint32>(bytes.data() + 40); }
};

CryptoResult fail(Status status, const QString& text, const QString& path = {})
{
    // Text and path are joined with a Windows line end, which the console commands turn back into
    // a newline.
    return {status, path.isEmpty() ? text : text + QStringLiteral("\r\n") + QDir::toNativeSeparators(path)};
}

bool deriveKey(const SecretBytes& password, const Header& header, Key& key)
{
    // Salt and round count both come from the header, so the reader derives the same key from the
    // stored values.
    return PKCS5_PBKDF2_HMAC(password.chars(), int(password.size()), header.salt(), 16, header.rounds(), EVP_sha256(),
                             int(key.bytes.size()), key.bytes.data())
        == 1;
}

// One chunk through AES-256-GCM; false when the tag does not match (decrypting).
bool sealChunk(bool encrypt, const Key& key, const Header& header, quint32 number, bool last,
               const unsigned char* in, std::size_t size, unsigned char* out, unsigned char* tag)
{
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // The nonce is the 8 random header bytes followed by the chunk number in big-endian, so no two
    // chunks of one file share a nonce.
    unsigned char nonce[12];
    std::memcpy(nonce, header.noncePrefix(), 8);
    qToBigEndian<quint32>(number, nonce + 8);
    // The additional data after the header is the chunk number as 64-bit little-endian plus a byte
    // that is 1 on the last chunk; both are authenticated but never stored.
    unsigned char extra[9];
    qToLittleEndian<quint64>(number, extra);
    extra[8] = last ? 1 : 0;
    int written = 0;
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.bytes.data(), nonce, encrypt ? 1 : 0) != 1
        || EVP_CipherUpdate(ctx.get(), nullptr, &written, header.bytes.data(), int(header.bytes.size())) != 1
        || EVP_CipherUpdate(ctx.get(), nullptr, &written, extra, int(sizeof extra)) != 1)
        return false;
    if (size > 0 && EVP_CipherUpdate(ctx.get(), out, &written, in, int(size)) != 1)
        return false;
    // When decrypting, the expected tag is set before EVP_CipherFinal_ex, which then fails on a
    // mismatch.
    if (!encrypt && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(TagSize), tag) != 1)
        return false;
    unsigned char rest[16];
    if (EVP_CipherFinal_ex(ctx.get(), rest, &written) != 1)
        return false;
    // When encrypting, the tag is read out after finishing, into the buffer the caller placed
    // right after the ciphertext.
    return !encrypt || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, int(TagSize), tag) == 1;
}

// Writes the header and the chunks of a source (read by next, which fills a buffer and returns
// how much it gave, 0 at the end) into an atomic file.
CryptoResult write(const QString& encryptedPath, const SecretBytes& password, int rounds, AtomicFile::Replace replace,
                   const std::function<qint64(unsigned char*, std::size_t)>& next)
{
    Header header;
    std::memcpy(header.bytes.data(), Magic, 8);
    qToLittleEndian<quint32>(1, header.bytes.data() + 8);
    qToLittleEndian<quint32>(quint32(rounds), header.bytes.data() + 12);
    // One call fills both the 16-byte salt and the 8-byte nonce prefix.
    if (RAND_bytes(header.bytes.data() + 16, 24) != 1)
        return fail(Status::OutputUnwritable, QStringLiteral("No random numbers are available"));
    qToLittleEndian<quint32>(quint32(ChunkSize), header.bytes.data() + 40);
    Key key;
    if (!deriveKey(password, header, key))
        return fail(Status::OutputUnwritable, QStringLiteral("The key could not be derived"));
    AtomicFile out(encryptedPath);
    QString why;
    if (!out.open(&why) || !out.write(header.bytes.data(), header.bytes.size(), &why))
        return fail(Status::OutputUnwritable, CryptoMessages::outputUnwritable(), encryptedPath + QStringLiteral(": ") + why);
    // current and following hold two chunks so the writer can look ahead, because a chunk's last
    // flag is known only once the next read returns 0.
    std::vector<unsigned char> current(ChunkSize), following(ChunkSize), sealed(ChunkSize + TagSize);
    qint64 have = next(current.data(), ChunkSize);
    for (quint32 number = 0;; ++number) {
        if (have < 0)
            return fail(Status::InputUnreadable, CryptoMessages::inputUnreadable());
        // A chunk is the last when nothing follows it.
        const qint64 more = have == qint64(ChunkSize) ? next(following.data(), ChunkSize) : 0;
        const bool last = more == 0;
        if (!sealChunk(true, key, header, number, last, current.data(), std::size_t(have), sealed.data(),
                       sealed.data() + have)
            || !out.write(sealed.data(), std::size_t(have) + TagSize, &why))
            return fail(Status::OutputUnwritable, CryptoMessages::outputUnwritable(), encryptedPath);
        if (last)
            break;
        std::swap(current, following);
        have = more;
    }
    OPENSSL_cleanse(current.data(), current.size());
    OPENSSL_cleanse(following.data(), following.size());
    // commit is reached only after every chunk was sealed and written.
    if (!out.commit(replace, &why))
        return fail(Status::OutputUnwritable, CryptoMessages::outputUnwritable(), encryptedPath + QStringLiteral(": ") + why);
    return CryptoResult::done();
}

// Reads and checks every chunk, handing the plain bytes to sink.
CryptoResult read(const QString& encryptedPath, const SecretBytes& password,
                  const std::function<bool(const unsigned char*, std::size_t)>& sink)
{
    QFile in(encryptedPath);
    if (!in.open(QIODevice::ReadOnly))
        return fail(Status::InputUnreadable, CryptoMessages::inputUnreadable(), encryptedPath);
    Header header;
    // A header is accepted only with the magic, version 1, rounds from 1 to MaxRounds and the
    // chunk size this code writes; anything else is reported as not encrypted before any key work.
    if (in.read(reinterpret_cast<char*>(header.bytes.data()), qint64(HeaderSize)) != qint64(HeaderSize)
        || !isStrong(QByteArrayView(reinterpret_cast<const char*>(header.bytes.data()), 8))
        || qFromLittleEndian<quint32>(header.bytes.data() + 8) != 1 || header.rounds() < 1 || header.rounds() > MaxRounds
        || header.chunkSize() != ChunkSize)
        return fail(Status::NotEncrypted, QStringLiteral("The file is not an encrypted file of a known version."),
                    encryptedPath);
    Key key;
    if (!deriveKey(password, header, key))
        return fail(Status::InputUnreadable, QStringLiteral("The key could not be derived"));
    std::vector<unsigned char> sealed(ChunkSize + TagSize), plain(ChunkSize);
    for (quint32 number = 0;; ++number) {
        // Each read asks for a full sealed chunk of 65552 bytes, so a shorter result is the final
        // chunk or a cut file.
        const qint64 got = in.read(reinterpret_cast<char*>(sealed.data()), qint64(sealed.size()));
        // Fewer than 16 bytes cannot hold a tag, so a file that ends at the header or stops
        // partway into a tag is reported as cut short.
        if (got < qint64(TagSize))
            return fail(Status::CheckFailed, QStringLiteral("The encrypted file is cut short."), encryptedPath);
        // last must match the flag sealed in, so a file truncated at a chunk boundary fails the
        // tag instead of ending early.
        const bool last = in.atEnd();
        const std::size_t size = std::size_t(got) - TagSize;
        if (!sealChunk(false, key, header, number, last, sealed.data(), size, plain.data(), sealed.data() + size)) {
            OPENSSL_cleanse(plain.data(), plain.size());
            // A tag failure on chunk 0 is reported as a wrong password, since a wrong key and a
            // damaged first chunk fail the same way here.
            if (number == 0)
                return {Status::WrongPassword, CryptoMessages::wrongPassword()};
            return fail(Status::CheckFailed, QStringLiteral("The encrypted file was changed or damaged."), encryptedPath);
        }
        // Plain bytes reach the sink only after their tag checked, and the buffer is wiped
        // whatever the sink returns.
        const bool kept = sink(plain.data(), size);
        OPENSSL_cleanse(plain.data(), plain.size());
        if (!kept)
            return fail(Status::OutputUnwritable, CryptoMessages::outputNotCreated());
        if (last)
            return CryptoResult::done();
    }
}

} // namespace

bool isStrong(QByteArrayView head)
{
    // Only the first 8 bytes are compared, and shorter input is never taken as this format.
    return head.size() >= 8 && std::memcmp(head.data(), Magic, 8) == 0;
}

CryptoResult encryptFile(const QString& plainPath, const QString& encryptedPath, const SecretBytes& password,
                         AtomicFile::Replace replace, int rounds)
{
    QFile in(plainPath);
    if (!in.open(QIODevice::ReadOnly))
        return fail(Status::InputUnreadable, CryptoMessages::databaseLocked(), plainPath);
    // The source fills the buffer with repeated reads until it is full or the file ends, so only
    // the final chunk can be short; -1 reports a read error.
    return write(encryptedPath, password, rounds, replace, [&in](unsigned char* buffer, std::size_t size) {
        qint64 total = 0;
        while (total < qint64(size)) {
            const qint64 got = in.read(reinterpret_cast<char*>(buffer) + total, qint64(size) - total);
            if (got < 0)
                return qint64(-1);
            if (got == 0)
                break;
            total += got;
        }
        return total;
    });
}

CryptoResult encryptToFile(const SecretBytes& plain, const QString& encryptedPath, const SecretBytes& password, int rounds)
{
    std::size_t offset = 0;
    // Encrypting from memory always allows replacing the target.
    return write(encryptedPath, password, rounds, AtomicFile::Replace::Allowed,
                 [&plain, &offset](unsigned char* buffer, std::size_t size) {
                     // offset tracks how much of plain has been handed out; once it reaches the
                     // end, take is 0, which ends the writer's loop.
                     const std::size_t take = std::min(size, plain.size() - offset);
                     std::memcpy(buffer, plain.data() + offset, take);
                     offset += take;
                     return qint64(take);
                 });
}

CryptoResult decryptToBytes(const QString& encryptedPath, const SecretBytes& password, SecretBytes& plain)
{
    plain.clear();
    CryptoResult result = read(encryptedPath, password, [&plain](const unsigned char* bytes, std::size_t size) {
        plain.append(reinterpret_cast<const char*>(bytes), size);
        return true;
    });
    // On any failure plain is cleared, so the caller never gets a partial decryption.
    if (!result.ok())
        plain.clear();
    return result;
}

CryptoResult decryptFile(const QString& encryptedPath, const QString& plainPath, const SecretBytes& password,
                         AtomicFile::Replace replace)
{
    // With replacing refused, an existing output is reported before the password is used or any
    // file is opened.
    if (replace == AtomicFile::Replace::Refused && QFileInfo::exists(plainPath))
        return fail(Status::OutputExists, QStringLiteral("The output file exists and is left as it is"), plainPath);
    AtomicFile out(plainPath);
    QString why;
    if (!out.open(&why))
        return fail(Status::OutputUnwritable, CryptoMessages::outputNotCreated(), plainPath + QStringLiteral(": ") + why);
    // Nothing reaches the output's name unless every chunk checked.
    CryptoResult result = read(encryptedPath, password, [&out, &why](const unsigned char* bytes, std::size_t size) {
        return out.write(bytes, size, &why);
    });
    if (!result.ok())
        return result;
    if (!out.commit(replace, &why))
        return fail(Status::OutputUnwritable, CryptoMessages::outputNotCreated(), plainPath + QStringLiteral(": ") + why);
    return CryptoResult::done();
}

} // namespace StrongFormat
