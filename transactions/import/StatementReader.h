#pragma once
#include "Statement.h"

#include <QByteArray>
#include <QChar>

// Reads a delimited statement file (comma or tab) into a Statement.
//
// - The bytes are decoded deliberately: a UTF-8 byte-order mark is dropped, valid UTF-8 is read
//   as UTF-8 and anything else as Windows-1252. A file with NUL bytes is not text.
// - Fields follow RFC 4180: a quoted field keeps delimiters, line breaks and doubled quotes.
//   A quote that is never closed ends at the end of its own physical line, and the line is
//   flagged, so that one stray quote cannot swallow the rest of the file.
// - The first table line is the first record with more than one field; lines above it (a
//   bank's preamble) are skipped. With headers it names the columns, else it is data too.
// - Data lines with more fields than the first table line lose the extra ones, lines with fewer
//   get empty ones; both are flagged. Lines whose fields are all empty are left out.
// - Fields are trimmed of spaces and control characters and bounded in length.
class StatementReader
{
public:
    struct Options
    {
        QChar delimiter = QLatin1Char(',');
        bool headers = false;
        bool flip = false; // process the lines from the last to the first
    };

    static constexpr int MaxColumns = 200;
    static constexpr int MaxFieldLength = 250;
    static constexpr qint64 MaxFileBytes = 64LL * 1024 * 1024;

    static Statement read(const QByteArray& bytes, const Options& options);
    // Reads a file; a missing or unreadable file gives a Statement with its error.
    static Statement readFile(const QString& path, const Options& options);

    static const QString NoTableLineMessage;
    static const QString FileNotFoundMessage;
};
