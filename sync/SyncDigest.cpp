/*
 * Turns a password into the service's SHA-1 hexadecimal digest and checks the shape of a stored
 * digest.
 */
#include "sync/SyncDigest.h"

#include "shell/Win1252.h"

#include <QCryptographicHash>

std::optional<QString> SyncDigest::of(const QString& password)
{
    Win1252::Encoded encoded = Win1252::encode(password);
    if (!encoded.ok())
        return std::nullopt;
    const QByteArray hash = QCryptographicHash::hash(encoded.bytes, QCryptographicHash::Sha1);
    encoded.bytes.fill('\0');
    return QString::fromLatin1(hash.toHex());
}

bool SyncDigest::looksValid(const QString& digest)
{
    // Upper-case digits are rejected, matching the lower case that toHex writes in of.
    if (digest.size() != 40)
        return false;
    for (const QChar c : digest) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}
