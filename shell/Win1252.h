#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Windows-1252 text, the code page of the settings file, the database and the digests.
// Qt 6 has no codec for it, so the mapping lives here once.
class Win1252
{
public:
    struct Encoded
    {
        QByteArray bytes;    // characters that do not fit are written as '?'
        QString unencodable; // each character that did not fit, once, in order of appearance
        bool ok() const { return unencodable.isEmpty(); }
    };

    static QString decode(QByteArrayView bytes);
    static Encoded encode(QStringView text);
    static bool canEncode(QStringView text);

    // Text from outside: UTF-8 when the bytes are valid UTF-8, else Windows-1252.
    // A leading UTF-8 byte-order mark is dropped.
    static QString decodeDeliberately(QByteArrayView bytes);
    static bool isValidUtf8(QByteArrayView bytes);
};
