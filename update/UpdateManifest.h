#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// What a signed manifest says about one downloadable file of a release: which file it is (kind:
// "archive", "package" or "script"), the release version, the exact size and the SHA-256 of the
// bytes. Nothing downloaded is used unless it matches a manifest whose Ed25519 signature checks
// against the installation's update key.
//
// The manifest file is JSON: {"signed": "<payload>", "signature": "<base64 of 64 bytes>"}, where
// the payload is itself the JSON text {"kind": ..., "version": ..., "size": ..., "sha256": ...}
// and the signature covers exactly the payload's UTF-8 bytes.
struct UpdateManifest
{
    static constexpr qsizetype MaxBytes = 16 * 1024;
    static constexpr qint64 MaxFileSize = qint64(1) << 31; // 2 GiB

    QString kind;
    QString version;
    qint64 size = 0;
    QByteArray sha256; // 32 raw bytes

    // Checks the signature with the base64 text of a 32-byte Ed25519 public key, then reads the
    // payload. Empty, with the reason, when anything is missing, malformed or not signed by that key.
    static std::optional<UpdateManifest> verify(const QByteArray& manifestFile, const QByteArray& publicKeyBase64,
                                                QString* reason);
    // Reads a payload whose signature was already checked (also what the fuzz target reads).
    static std::optional<UpdateManifest> parsePayload(const QByteArray& payload, QString* reason);
    // The raw 32-byte key from its base64 text; empty when it is not one.
    static QByteArray decodePublicKey(const QByteArray& base64);
};
