#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// SQL text as the engine receives it, and named parameters turned into positional ones.
class SqlText
{
public:
    // WIN1252 bytes of a statement; a character the code page cannot hold is refused clearly.
    static QByteArray encode(const QString& sql);
    // Text to WIN1252 for a value; throws DbError naming the characters that do not fit.
    static QByteArray encodeValue(const QString& value);
    static QString decode(const char* bytes, int length);

    // ":name" outside literals, quoted names and comments becomes "?"; the names in order of
    // appearance (a name used twice appears twice).
    struct Positional
    {
        QString sql;
        QStringList names;
    };
    static Positional toPositional(const QString& sql);
};
