#pragma once
#include <QString>
#include <optional>

// Keeps the sign-in digest out of the settings file in the clear. Where the user has a desktop
// keyring the digest goes there and the settings file holds only the entry's name; otherwise the
// file holds it sealed with AES-256-GCM under a random key of this user, kept in a file only the
// user can read (in the user's configuration folder, not beside the data, so a copied data
// folder carries no usable digest).
class DigestProtection
{
public:
    enum class Keyring { Use, Skip };

    // keyFolder: where the key file lives; empty = the user's configuration folder. The keyring
    // is the user's own place, so by default it is used only with the user's own key folder (a
    // private key folder, as tests and scripts give, keeps the keyring out unless asked).
    explicit DigestProtection(QString keyFolder = {}, std::optional<Keyring> keyring = std::nullopt);

    // "keyring:" + the entry's name when the keyring took it, else "v1:" + base64(nonce |
    // sealed digest | tag); empty when both failed.
    QString seal(const QString& digest) const;
    // The digest from a stored value: a keyring entry, a sealed one, or a plain digest left by
    // an older version. Nothing when the value is empty, damaged, sealed under another key or
    // its keyring entry cannot be read.
    std::optional<QString> open(const QString& stored) const;
    // Removes the keyring entry a stored value names (nothing for the other forms).
    void forget(const QString& stored) const;
    static bool isSealed(const QString& stored)
    {
        return stored.startsWith(QLatin1String("v1:")) || inKeyring(stored);
    }
    static bool inKeyring(const QString& stored) { return stored.startsWith(QLatin1String("keyring:")); }

    QString keyFile() const;

private:
    // The key, created on first use; empty when it cannot be read or created.
    QByteArray key(bool create) const;
    QString sealWithKeyFile(const QString& digest) const;
    QString keyFolder_;
    Keyring keyring_;
};
