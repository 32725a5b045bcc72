/*
 * Checks and reads signed release manifests. verify decodes the installation's key and parses the
 * outer JSON without exceptions. It then decodes the base64 signature and checks it with OpenSSL's
 * Ed25519 over the payload string's bytes. Only after that does parsePayload parse that string and
 * check each field's type and range, and every failure gives an empty optional with a fixed
 * reason.
 */
#include "update/UpdateManifest.h"

#include "update/VersionNumber.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <memory>

namespace {

using Json = nlohmann::json;

template <typename T>
std::optional<T> failed(QString* reason, const QString& why)
{
    if (reason)
        *reason = why;
    return std::nullopt;
}

// Strict base64: the standard alphabet, padding required, nothing else.
QByteArray decodeBase64(const QByteArray& text)
{
    // Any decoding error gives an empty array, which the callers' exact length checks then refuse.
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

bool signatureMatches(const QByteArray& key, const QByteArray& payload, const QByteArray& signature)
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                                    static_cast<size_t>(key.size())),
        &EVP_PKEY_free);
    if (!pkey)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 takes no separate digest, so the digest type is null and the check runs once over
    // the whole payload.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return false;
    // Only a return of exactly 1 counts as a match; 0 and negative errors both fail.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            static_cast<size_t>(signature.size()),
                            reinterpret_cast<const unsigned char*>(payload.constData()),
                            static_cast<size_t>(payload.size())) == 1;
}

} // namespace

QByteArray UpdateManifest::decodePublicKey(const QByteArray& base64)
{
    const QByteArray key = decodeBase64(base64);
    return key.size() == 32 ? key : QByteArray();
}

std::optional<UpdateManifest> UpdateManifest::verify(const QByteArray& manifestFile, const QByteArray& publicKeyBase64,
                                                     QString* reason)
{
    const QByteArray key = decodePublicKey(publicKeyBase64);
    // The key is checked first, so without a valid key nothing downloaded is even parsed.
    if (key.isEmpty())
        return failed<UpdateManifest>(reason, QStringLiteral("No valid update key is set, so nothing downloaded can be verified."));
    if (manifestFile.size() > MaxBytes)
        return failed<UpdateManifest>(reason, QStringLiteral("The release manifest is too large."));
    // On bad JSON, parsing without exceptions yields a discarded value, which is not an object and
    // so gets the "not signed" refusal.
    const Json envelope = Json::parse(manifestFile.constBegin(), manifestFile.constEnd(), nullptr, false);
    if (!envelope.is_object() || !envelope.contains("signed") || !envelope.at("signed").is_string())
        return failed<UpdateManifest>(reason, QStringLiteral("The release manifest is not signed."));
    if (!envelope.contains("signature") || !envelope.at("signature").is_string())
        return failed<UpdateManifest>(reason, QStringLiteral("The release manifest is not signed."));
    const std::string& payloadText = envelope.at("signed").get_ref<const std::string&>();
    // The signed bytes are the payload string as JSON decoded it, with escapes resolved, not the
    // raw text of the file.
    const QByteArray payload(payloadText.data(), static_cast<qsizetype>(payloadText.size()));
    const std::string& signatureText = envelope.at("signature").get_ref<const std::string&>();
    const QByteArray signature = decodeBase64(QByteArray::fromStdString(signatureText));
    // A signature that does not decode to exactly 64 bytes fails without calling OpenSSL.
    if (signature.size() != 64 || !signatureMatches(key, payload, signature))
        return failed<UpdateManifest>(reason, QStringLiteral("The release manifest's signature does not match the update key."));
    return parsePayload(payload, reason);
}

std::optional<UpdateManifest> UpdateManifest::parsePayload(const QByteArray& payload, QString* reason)
{
    const auto bad = [reason] { return failed<UpdateManifest>(reason, QStringLiteral("The release manifest is malformed.")); };
    if (payload.size() > MaxBytes)
        return bad();
    const Json json = Json::parse(payload.constBegin(), payload.constEnd(), nullptr, false);
    if (!json.is_object())
        return bad();
    const auto text = [&json](const char* name) -> std::optional<QString> {
        const auto it = json.find(name);
        if (it == json.end() || !it->is_string())
            return std::nullopt;
        return QString::fromStdString(it->get<std::string>());
    };
    const std::optional<QString> kind = text("kind");
    const std::optional<QString> version = text("version");
    const std::optional<QString> digest = text("sha256");
    const auto size = json.find("size");
    // size must be a non-negative integer; a negative number, a fraction or a string is refused.
    if (!kind || !version || !digest || size == json.end() || !size->is_number_unsigned())
        return bad();
    UpdateManifest m;
    m.kind = *kind;
    m.version = version->trimmed();
    const std::uint64_t bytes = size->get<std::uint64_t>();
    // Size must be 1 byte to 2 GiB. The version is measured after trimming.
    if (m.kind.isEmpty() || m.kind.size() > 32 || m.version.isEmpty() || m.version.size() > VersionNumber::MaxLength ||
        bytes == 0 || bytes > std::uint64_t(MaxFileSize))
        return bad();
    m.size = static_cast<qint64>(bytes);
    // The digest must be 64 hex digits of either case, which fromHex turns into the 32 raw bytes
    // held in sha256.
    if (digest->size() != 64)
        return bad();
    for (const QChar c : *digest)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return bad();
    m.sha256 = QByteArray::fromHex(digest->toLatin1());
    return m;
}
