// The signed manifest: only the update key's signature over the exact payload makes a release file
// acceptable, and a payload must say precisely what it describes.
#include "NamedCase.h"
#include "ReleaseSigner.h"
#include "update/UpdateManifest.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

// Digest is the lowercase hex SHA-256 of Contents, the form manifest->sha256.toHex() is compared
// with.
const QByteArray Contents("release bytes");
const QByteArray Digest = QCryptographicHash::hash(Contents, QCryptographicHash::Sha256).toHex();

TEST(UpdateManifestTest, AcceptsTheKeysSignatureAndReadsThePayload)
{
    const ReleaseSigner signer;
    QString reason;
    // verify takes the manifest bytes, the base64 public key and an optional reason string. Its
    // result is tested for truth and then read through ->.
    const auto manifest = UpdateManifest::verify(signer.manifest(QStringLiteral("archive"), QStringLiteral("2.0.1"), Contents),
                                                 signer.publicKeyBase64(), &reason);
    ASSERT_TRUE(manifest) << reason.toStdString();
    EXPECT_EQ(manifest->kind, QStringLiteral("archive"));
    EXPECT_EQ(manifest->version, QStringLiteral("2.0.1"));
    // The payload's size is the byte count of Contents, 13 for "release bytes".
    EXPECT_EQ(manifest->size, Contents.size());
    EXPECT_EQ(manifest->sha256.toHex(), Digest);
}

// Every way a manifest can fail to come from the key's holder, or fail to be one.
TEST(UpdateManifestTest, RefusesWhatTheKeyDidNotSign)
{
    const ReleaseSigner signer;
    const ReleaseSigner stranger;
    const QByteArray good = signer.manifest(QStringLiteral("archive"), QStringLiteral("2.0.1"), Contents);
    const QByteArray key = signer.publicKeyBase64();

    // The manifest is JSON carrying the signed payload as the string "signed" beside a
    // "signature". Editing the string without re-signing must break verification.
    nlohmann::json tampered = nlohmann::json::parse(good.toStdString());
    std::string payload = tampered["signed"];
    // Replaces the first "2.0.1" in the payload, five characters, with "2.0.2".
    payload.replace(payload.find("2.0.1"), 5, "2.0.2");
    tampered["signed"] = payload;

    nlohmann::json unsigned_ = nlohmann::json::parse(good.toStdString());
    unsigned_.erase("signature");
    nlohmann::json shortSignature = nlohmann::json::parse(good.toStdString());
    // 32 bytes of valid base64 that are still too short to be a signature of this key.
    shortSignature["signature"] = QByteArray(32, 'x').toBase64().toStdString();
    nlohmann::json notBase64 = nlohmann::json::parse(good.toStdString());
    notBase64["signature"] = "!!not base64!!";

    const struct
    {
        const char* name;
        QByteArray file;
        QByteArray key;
    } cases[] = {
        {"payload changed after signing", QByteArray::fromStdString(tampered.dump()), key},
        {"signed by another key", stranger.manifest(QStringLiteral("archive"), QStringLiteral("2.0.1"), Contents), key},
        {"no signature", QByteArray::fromStdString(unsigned_.dump()), key},
        {"short signature", QByteArray::fromStdString(shortSignature.dump()), key},
        {"signature not base64", QByteArray::fromStdString(notBase64.dump()), key},
        {"bare payload", ReleaseSigner::payload(QStringLiteral("archive"), QStringLiteral("2.0.1"), Contents.size(), Digest), key},
        {"not JSON", QByteArray("<html>404</html>"), key},
        {"empty update key", good, QByteArray()},
        {"update key of wrong length", good, QByteArray(16, 'k').toBase64()},
        {"update key not base64", good, QByteArray("not a key")},
        {"oversized", good + QByteArray(UpdateManifest::MaxBytes, ' '), key},
    };
    for (const auto& c : cases) {
        QString reason;
        EXPECT_FALSE(UpdateManifest::verify(c.file, c.key, &reason)) << c.name;
        // Every refusal must also fill in a reason.
        EXPECT_FALSE(reason.isEmpty()) << c.name;
    }
}

// The name comes from NamedCase, and CaseName() turns it into the test's suffix.
struct PayloadCase : NamedCase
{
    const char* payload;
};

class ManifestPayload : public ::testing::TestWithParam<PayloadCase>
{
};

// A correctly signed payload that does not describe one file exactly is still refused.
TEST_P(ManifestPayload, RefusesAnInexactPayload)
{
    const ReleaseSigner signer;
    QString reason;
    // envelope() signs the given payload with this signer's key, so the signature always verifies
    // and only the payload's content can cause the refusal.
    EXPECT_FALSE(UpdateManifest::verify(signer.envelope(QByteArray(GetParam().payload)), signer.publicKeyBase64(), &reason));
    EXPECT_FALSE(reason.isEmpty());
}

// A well-formed 64-hex-digit digest field, joined into the raw strings below by adjacent literal
// concatenation.
#define SHA "\"sha256\":\"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\""
// Each case breaks one rule of the payload: a missing field, a wrong type, a size that is zero,
// negative or too large, a version that is too long, a short or non-hex digest, a non-object, or
// cut-off JSON.
INSTANTIATE_TEST_SUITE_P(
    Cases, ManifestPayload,
    ::testing::Values(PayloadCase{{"NoKind"}, R"({"version":"2.0","size":5,)" SHA "}"},
                      PayloadCase{{"NoVersion"}, R"({"kind":"archive","size":5,)" SHA "}"},
                      PayloadCase{{"VersionTooLong"}, R"j({"kind":"archive","version":"1.2.3 (Build 1234567)","size":5,)j" SHA "}"},
                      PayloadCase{{"NoSize"}, R"({"kind":"archive","version":"2.0",)" SHA "}"},
                      PayloadCase{{"ZeroSize"}, R"({"kind":"archive","version":"2.0","size":0,)" SHA "}"},
                      PayloadCase{{"NegativeSize"}, R"({"kind":"archive","version":"2.0","size":-5,)" SHA "}"},
                      PayloadCase{{"SizeAsText"}, R"({"kind":"archive","version":"2.0","size":"5",)" SHA "}"},
                      PayloadCase{{"HugeSize"}, R"({"kind":"archive","version":"2.0","size":99999999999999,)" SHA "}"},
                      PayloadCase{{"ShortDigest"}, R"({"kind":"archive","version":"2.0","size":5,"sha256":"e3b0c442"})"},
                      PayloadCase{{"DigestNotHex"}, R"({"kind":"archive","version":"2.0","size":5,"sha256":")"
                                                    "z3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\"}"},
                      PayloadCase{{"NotAnObject"}, R"(["archive","2.0",5])"},
                      PayloadCase{{"Truncated"}, R"({"kind":"archive","version":"2.0","si)"}),
    CaseName());

} // namespace
