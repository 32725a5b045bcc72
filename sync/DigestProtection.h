#pragma once
#include <QString>
#include <optional>

// Keeps the sign-in digest out of the settings file in the clear: the file holds it sealed
// with AES-256-GCM under a random key of this user, kept in a file only the user can read
// (in the user's configuration folder, not beside the data, so a copied data folder carries
// no usable digest).
class DigestProtection
{
public:
    // keyFolder: where the key file lives; empty = the user's configuration folder.
    explicit DigestProtection(QString keyFolder = {});

    // "v1:" + base64(nonce | sealed digest | tag); empty when sealing failed.
    QString seal(const QString& digest) const;
    // The digest from a stored value: a sealed one, or a plain digest left by an older
    // version. Nothing when the value is empty, damaged or sealed under another key.
    std::optional<QString> open(const QString& stored) const;
    static bool isSealed(const QString& stored) { return stored.startsWith(QLatin1String("v1:")); }

    QString keyFile() const;

private:
    // The key, created on first use; empty when it cannot be read or created.
    QByteArray key(bool create) const;
    QString keyFolder_;
};
