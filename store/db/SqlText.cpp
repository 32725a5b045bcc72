/*
 * Converts between statement text and the WIN1252 bytes the engine takes, and rewrites named
 * parameters for it. toPositional scans like the script splitter, copying literals, quoted names
 * and comments unchanged and replacing each ":name" elsewhere with "?", so the collected names
 * line up with the positions.
 */
#include "store/db/SqlText.h"

#include "shell/Win1252.h"
#include "store/db/DbError.h"

namespace {

QByteArray encodeOrThrow(const QString& text, const char* what)
{
    const Win1252::Encoded encoded = Win1252::encode(text);
    // An unencodable character throws DbError; "what" tells whether a statement or a value was
    // refused.
    if (!encoded.ok())
        throw DbError(QStringLiteral("The %1 contains characters that cannot be stored: %2")
                          .arg(QString::fromLatin1(what), encoded.unencodable));
    return encoded.bytes;
}

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

} // namespace

QByteArray SqlText::encode(const QString& sql)
{
    return encodeOrThrow(sql, "statement");
}

QByteArray SqlText::encodeValue(const QString& value)
{
    return encodeOrThrow(value, "text");
}

QString SqlText::decode(const char* bytes, int length)
{
    // Fast path: plain ASCII is the common case for names and codes.
    for (int i = 0; i < length; ++i) {
        // One byte of 0x80 or above sends the whole buffer through the WIN1252 table; below that
        // Latin-1 and WIN1252 agree.
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            return Win1252::decode(QByteArrayView(bytes, length));
    }
    return QString::fromLatin1(bytes, length);
}

SqlText::Positional SqlText::toPositional(const QString& sql)
{
    Positional result;
    result.sql.reserve(sql.size());
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A literal or a quoted name, with doubled quotes inside.
            const int start = i++;
            while (i < n) {
                if (sql[i] == c) {
                    if (i + 1 < n && sql[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            result.sql += QStringView(sql).mid(start, i - start);
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const int start = i;
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            result.sql += QStringView(sql).mid(start, i - start);
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int start = i;
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            result.sql += QStringView(sql).mid(start, i - start);
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameStart(sql[i + 1])) {
            int j = i + 1;
            while (j < n && isNamePart(sql[j]))
                ++j;
            result.names << sql.mid(i + 1, j - i - 1).toUpper();
            result.sql += QLatin1Char('?');
            i = j;
        } else {
            result.sql += c;
            ++i;
        }
    }
    return result;
}
