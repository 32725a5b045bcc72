#pragma once
#include <QByteArray>
#include <QString>

// The release key of an update site: an Ed25519 key pair that signs the manifest of each file of
// a release. The public half (base64) is what an installation keeps as "Update Public Key".
class ReleaseSigner
{
public:
    ReleaseSigner();  // a new random key
    ~ReleaseSigner();
    ReleaseSigner(const ReleaseSigner&) = delete;
    ReleaseSigner& operator=(const ReleaseSigner&) = delete;

    QByteArray publicKeyBase64() const;
    QByteArray sign(const QByteArray& payload) const; // 64 raw bytes

    // The manifest file for contents: {"signed": payload, "signature": base64}.
    QByteArray manifest(const QString& kind, const QString& version, const QByteArray& contents) const;
    // The same envelope around any payload text (for manifests that are deliberately wrong).
    QByteArray envelope(const QByteArray& payload) const;
    static QByteArray payload(const QString& kind, const QString& version, qint64 size, const QByteArray& sha256Hex);

private:
    struct evp_pkey_st* key_ = nullptr;
};
