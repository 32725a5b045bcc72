#pragma once
#include <QString>
#include <optional>

// The user's desktop keyring (the freedesktop Secret Service or KWallet, through QtKeychain),
// used synchronously: each call waits for the keyring's answer. Without a keyring (no session
// bus, no keyring daemon, a refusal) every call reports failure and the caller keeps its own
// protected copy instead.
class DesktopKeyring
{
public:
    explicit DesktopKeyring(QString service = QStringLiteral("Tallicor"));

    bool write(const QString& key, const QString& secret) const;
    std::optional<QString> read(const QString& key) const;
    bool remove(const QString& key) const;

private:
    QString service_;
};
