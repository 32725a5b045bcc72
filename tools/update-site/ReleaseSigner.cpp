/*
 * Produces signed release manifests with a fresh Ed25519 key owned by each object. manifest()
 * hashes the contents with SHA-256. payload() turns kind, version, size and the hex digest into
 * compact JSON with a fixed key order. envelope() stores that text as a string beside its base64
 * signature, so a verifier checks exactly the bytes that were signed.
 */
#include "ReleaseSigner.h"

#include <QCryptographicHash>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <stdexcept>

ReleaseSigner::ReleaseSigner()
{
    // OpenSSL's one-call key generation; the destructor frees the key.
    key_ = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    if (!key_)
        throw std::runtime_error("no Ed25519 key");
}

ReleaseSigner::~ReleaseSigner()
{
    EVP_PKEY_free(key_);
}

QByteArray ReleaseSigner::publicKeyBase64() const
{
    // An Ed25519 public key is 32 raw bytes, which encode to 44 base64 characters.
    unsigned char raw[32];
    size_t length = sizeof raw;
    EVP_PKEY_get_raw_public_key(key_, raw, &length);
    return QByteArray(reinterpret_cast<const char*>(raw), static_cast<qsizetype>(length)).toBase64();
}

QByteArray ReleaseSigner::sign(const QByteArray& payload) const
{
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    unsigned char signature[64];
    size_t length = sizeof signature;
    // Ed25519 signs the whole message in one pass, so no digest is named and EVP_DigestSign is
    // called once.
    const bool ok = EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key_) == 1 &&
                    EVP_DigestSign(ctx, signature, &length, reinterpret_cast<const unsigned char*>(payload.constData()),
                                   static_cast<size_t>(payload.size())) == 1;
    // Freed before the possible throw, so a failure does not leak the context.
    EVP_MD_CTX_free(ctx);
    if (!ok)
        throw std::runtime_error("signing failed");
    return QByteArray(reinterpret_cast<const char*>(signature), static_cast<qsizetype>(length));
}

QByteArray ReleaseSigner::payload(const QString& kind, const QString& version, qint64 size, const QByteArray& sha256Hex)
{
    // ordered_json keeps insertion order, so the same inputs always give the same payload bytes.
    nlohmann::ordered_json json;
    json["kind"] = kind.toStdString();
    json["version"] = version.toStdString();
    json["size"] = size;
    json["sha256"] = sha256Hex.toStdString();
    return QByteArray::fromStdString(json.dump());
}

QByteArray ReleaseSigner::envelope(const QByteArray& payloadText) const
{
    nlohmann::ordered_json json;
    // The payload is embedded as a string rather than a nested object, so serialising the envelope
    // cannot change the signed bytes.
    json["signed"] = payloadText.toStdString();
    json["signature"] = sign(payloadText).toBase64().toStdString();
    return QByteArray::fromStdString(json.dump(2));
}

QByteArray ReleaseSigner::manifest(const QString& kind, const QString& version, const QByteArray& contents) const
{
    const QByteArray digest = QCryptographicHash::hash(contents, QCryptographicHash::Sha256).toHex();
    return envelope(payload(kind, version, contents.size(), digest));
}
