/*
 * Turns a sign-in digest into a stored form and back. seal tries a desktop keyring entry under a
 * random name and otherwise encrypts with AES-256-GCM under a per-user key file. open recognises
 * three forms in this order: a plain valid digest, a keyring reference and a v1 sealed value. Only
 * sealing creates the key file, so open never writes to disk. Whether the keyring is consulted at
 * all is fixed at construction.
 */
#include "sync/DigestProtection.h"

#include "sync/DesktopKeyring.h"
#include "sync/SyncDigest.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

// Frees the OpenSSL context on every return path of seal and open; ctx is null when allocation
// failed, which both callers test before use.
struct CipherContext
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

} // namespace

DigestProtection::DigestProtection(QString keyFolder, std::optional<Keyring> keyring)
    : keyFolder_(std::move(keyFolder))
    , keyring_(keyring.value_or(keyFolder_.isEmpty() ? Keyring::Use : Keyring::Skip))
{
    if (keyFolder_.isEmpty())
        keyFolder_ = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Tallicor");
}

QString DigestProtection::keyFile() const
{
    return QDir(keyFolder_).filePath(QStringLiteral("sync.key"));
}

QByteArray DigestProtection::key(bool create) const
{
    QFile file(keyFile());
    if (file.open(QIODevice::ReadOnly)) {
        // A file whose decoded contents are not exactly 32 bytes yields an empty key rather than a
        // fresh one, so an existing key file is never overwritten.
        const QByteArray stored = QByteArray::fromBase64(file.readAll().trimmed());
        return stored.size() == kKeySize ? stored : QByteArray();
    }
    if (!create || !QDir().mkpath(keyFolder_))
        return {};
    QByteArray fresh(kKeySize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(fresh.data()), kKeySize) != 1)
        return {};
    QSaveFile out(keyFile());
    if (!out.open(QIODevice::WriteOnly))
        return {};
    // The key file is limited to owner read and write; commit makes it appear whole or not at all,
    // and a failed commit returns no key.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(fresh.toBase64());
    return out.commit() ? fresh : QByteArray();
}

QString DigestProtection::seal(const QString& digest) const
{
    if (digest.isEmpty())
        return {};
    if (keyring_ == Keyring::Use) {
        // A fresh entry name per digest: two data folders of one user never share an entry.
        QByteArray id(12, '\0');
        // 12 random bytes give a 24-character hex name; if the random source or the keyring write
        // fails, the digest falls through to the key file.
        if (RAND_bytes(reinterpret_cast<unsigned char*>(id.data()), int(id.size())) == 1) {
            const QString entry = QStringLiteral("Synchronization Password ") + QString::fromLatin1(id.toHex());
            if (DesktopKeyring().write(entry, digest))
                return QStringLiteral("keyring:") + entry;
        }
    }
    return sealWithKeyFile(digest);
}

void DigestProtection::forget(const QString& stored) const
{
    if (inKeyring(stored) && keyring_ == Keyring::Use)
        DesktopKeyring().remove(stored.mid(8));
}

QString DigestProtection::sealWithKeyFile(const QString& digest) const
{
    const QByteArray k = key(true);
    if (k.isEmpty() || digest.isEmpty())
        return {};
    const QByteArray plain = digest.toLatin1();
    QByteArray nonce(kNonceSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonceSize) != 1)
        return {};
    // GCM adds no padding, so the ciphertext has the plaintext's length; a 64-character digest
    // would store 12 + 64 + 16 = 92 bytes, 124 base64 characters.
    QByteArray sealed(plain.size(), '\0');
    QByteArray tag(kTagSize, '\0');
    CipherContext c;
    int length = 0;
    int final = 0;
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(k.constData());
    const auto* nonceBytes = reinterpret_cast<const unsigned char*>(nonce.constData());
    if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, keyBytes, nonceBytes) != 1
        || EVP_EncryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(sealed.data()), &length,
                             reinterpret_cast<const unsigned char*>(plain.constData()), int(plain.size())) != 1
        || EVP_EncryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(sealed.data()) + length, &final) != 1
        || EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data()) != 1)
        return {};
    return QStringLiteral("v1:") + QString::fromLatin1((nonce + sealed + tag).toBase64());
}

std::optional<QString> DigestProtection::open(const QString& stored) const
{
    if (SyncDigest::looksValid(stored))
        return stored; // left in the clear by an older version; sealed at the next save
    if (inKeyring(stored)) {
        if (keyring_ != Keyring::Use)
            return std::nullopt;
        const std::optional<QString> digest = DesktopKeyring().read(stored.mid(8));
        return digest && SyncDigest::looksValid(*digest) ? digest : std::nullopt;
    }
    if (!isSealed(stored))
        return std::nullopt;
    // isSealed is also true for keyring values, but those returned above, so only the v1 form
    // reaches here; mid(3) drops "v1:".
    const QByteArray bytes = QByteArray::fromBase64(stored.mid(3).toLatin1());
    // At least one byte of digest must sit between the 12-byte nonce and the 16-byte tag; the
    // 1024-byte cap bounds the work on a damaged value.
    if (bytes.size() <= kNonceSize + kTagSize || bytes.size() > 1024)
        return std::nullopt;
    // key(false) never creates a key: with no key file a sealed value cannot be opened.
    const QByteArray k = key(false);
    if (k.isEmpty())
        return std::nullopt;
    const QByteArray nonce = bytes.left(kNonceSize);
    const QByteArray tag = bytes.right(kTagSize);
    const QByteArray sealed = bytes.mid(kNonceSize, bytes.size() - kNonceSize - kTagSize);
    QByteArray plain(sealed.size(), '\0');
    CipherContext c;
    int length = 0;
    int final = 0;
    // The expected tag is set before the final step, which fails when the key differs or any byte
    // was altered, so such a value gives nothing rather than a wrong digest.
    if (!c.ctx
        || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(k.constData()),
                              reinterpret_cast<const unsigned char*>(nonce.constData())) != 1
        || EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(plain.data()), &length,
                             reinterpret_cast<const unsigned char*>(sealed.constData()), int(sealed.size())) != 1
        || EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, const_cast<char*>(tag.constData())) != 1
        || EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(plain.data()) + length, &final) != 1)
        return std::nullopt;
    const QString digest = QString::fromLatin1(plain);
    return SyncDigest::looksValid(digest) ? std::optional(digest) : std::nullopt;
}
