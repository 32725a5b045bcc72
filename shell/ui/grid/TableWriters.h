#pragma once
#include "shell/ui/grid/ExportTable.h"

#include <QByteArray>
#include <memory>

// Writers of the grid exports. Each takes a table of cells and replaces the file atomically;
// a failure leaves any earlier file as it was and says why.
enum class ExportFormat { Xlsx, Csv, Html, Text, Rtf };

class TableWriter
{
public:
    virtual ~TableWriter() = default;
    virtual bool write(const ExportTable& table, const QString& path, QString* error) const = 0;

    static std::unique_ptr<TableWriter> forFormat(ExportFormat format);
    // Writes bytes to path through a temporary file that replaces it when complete.
    static bool saveAtomically(const QByteArray& bytes, const QString& path, QString* error);
};

// The formats that are text: encode() gives the file's bytes.
class EncodedTableWriter : public TableWriter
{
public:
    bool write(const ExportTable& table, const QString& path, QString* error) const override;
    virtual QByteArray encode(const ExportTable& table) const = 0;
};

// Comma-separated values, UTF-8 with a byte-order mark, CRLF lines, RFC 4180 quoting. Numbers are
// written plainly; a text cell that a spreadsheet would take for a formula (starting with =, +,
// -, @, tab or carriage return) is written with a leading apostrophe, which keeps it text.
class CsvTableWriter : public EncodedTableWriter
{
public:
    QByteArray encode(const ExportTable& table) const override;
    static QString textCell(const QString& text);
    static QString quoted(const QString& cell);
    static bool looksLikeFormula(const QString& text);
};

// An HTML page with one table, UTF-8, every text escaped.
class HtmlTableWriter : public EncodedTableWriter
{
public:
    QByteArray encode(const ExportTable& table) const override;
    static QString escaped(const QString& text);
};

// Tab-separated text, UTF-8: a title line, then one line per row (the form the text import reads).
class TextTableWriter : public EncodedTableWriter
{
public:
    QByteArray encode(const ExportTable& table) const override;
};

// Rich Text Format with a table; backslashes and braces escaped, characters beyond ASCII as \u.
class RtfTableWriter : public EncodedTableWriter
{
public:
    QByteArray encode(const ExportTable& table) const override;
    static QByteArray escaped(const QString& text);
};

// A spreadsheet workbook (.xlsx) with one sheet: titles in bold, numbers and dates as values,
// every text as a string cell (never a formula, whatever it starts with).
class XlsxTableWriter : public TableWriter
{
public:
    bool write(const ExportTable& table, const QString& path, QString* error) const override;
    static constexpr int MaxCellText = 32767; // longer texts are cut: the format holds no more
};
