/*
 * Decodes statement bytes into text, splits the text into records, takes the first record with
 * more than one field as the first table line, and fits every later record to its width.
 * RecordSplitter keeps a position and a physical-line counter that next, readQuoted, nextUnquoted
 * and skipLineBreak share. next is called again and again, each call resuming where the last one
 * stopped, until it returns false. Problems found in a record travel with its line into the
 * Statement. Failures for the whole file set Statement::error and return at once. readFile checks
 * the path, type and size before it hands the bytes to read.
 */
#include "StatementReader.h"

#include "shell/Win1252.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

const QString StatementReader::NoTableLineMessage = QStringLiteral(
    "File cannot be parsed using selected parameters.\n\rTry changing delimiter in the top section of this screen.\n\r"
    "Only CSV / Text / Comma delimited / Tab deimited / ASCII files are supported.");
const QString StatementReader::FileNotFoundMessage = QStringLiteral("File not found.");

namespace {

struct Record
{
    int fileLine = 0;
    QStringList fields;
    QStringList problems;
};

// Tabs and line breaks count as spaces, and characters in the Other_Control category, such as
// 0x01, are trimmed too.
bool isTrimmable(QChar c)
{
    return c.isSpace() || c.category() == QChar::Other_Control;
}

// Both ends are trimmed and inner characters are kept: " \t a b " gives "a b". Text made only of
// trimmable characters gives "".
QString trimField(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmable(text.at(begin)))
        ++begin;
    while (end > begin && isTrimmable(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// Splits the text into records. Line breaks are LF, CRLF or a lone CR.
class RecordSplitter
{
public:
    // Only a reference to the text is kept, so the text must outlive the splitter; in read it is a
    // local that lives for the whole call.
    RecordSplitter(const QString& text, QChar delimiter) : text_(text), delimiter_(delimiter) {}

    bool next(Record& record)
    {
        if (pos_ >= text_.size())
            return false;
        // The caller reuses one Record, so each call starts it afresh.
        record = Record{};
        record.fileLine = line_;
        // The start offset and line are kept so that a quote that never closes can rewind and read
        // the same physical line again.
        const qsizetype recordStart = pos_;
        const int recordLine = line_;
        QString field;
        bool quotedField = false;
        // Leading spaces do not set this flag, so ` "a"` still opens a quoted field. In `ab"c` the
        // quote comes after text and is kept as a literal character.
        bool fieldHasText = false; // a character other than spaces was read into the field
        bool tooLong = false;
        // The first MaxColumns fields are kept. The next field adds the note and an empty
        // placeholder once; after that the size is over the limit and later fields are dropped
        // silently.
        auto endField = [&]() {
            if (record.fields.size() < StatementReader::MaxColumns) {
                // Quoted fields are trimmed too, so spaces just inside the quotes are lost.
                QString value = quotedField ? field : trimField(field);
                if (quotedField)
                    value = trimField(value);
                // Long fields are cut, and tooLong makes sure the note is added once per record,
                // however many fields were cut.
                if (value.size() > StatementReader::MaxFieldLength) {
                    value.truncate(StatementReader::MaxFieldLength);
                    tooLong = true;
                }
                record.fields.append(value);
            } else if (record.fields.size() == StatementReader::MaxColumns) {
                record.problems.append(QStringLiteral("more than %1 fields: the rest is ignored")
                                           .arg(StatementReader::MaxColumns));
                record.fields.append(QString()); // marks the note as given; removed below
            }
            field.clear();
            quotedField = false;
            fieldHasText = false;
        };
        while (pos_ < text_.size()) {
            const QChar c = text_.at(pos_);
            if (c == QLatin1Char('"') && !fieldHasText && !quotedField) {
                // An opening quote: read to the closing one.
                const qsizetype closing = readQuoted(field);
                // This happens only when the text ends before a closing quote. In that case the
                // record is read again by nextUnquoted from its own start.
                if (closing < 0) {
                    // Never closed: the field ends with its physical line.
                    pos_ = recordStart;
                    line_ = recordLine;
                    return nextUnquoted(record);
                }
                quotedField = true;
                fieldHasText = true;
                continue;
            }
            // A delimiter inside quotes never gets here, because readQuoted has already consumed
            // it.
            if (c == delimiter_) {
                endField();
                ++pos_;
                continue;
            }
            // skipLineBreak eats CRLF as a single break, so the next record starts on the next
            // line and not on an empty one.
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
                skipLineBreak();
                break;
            }
            // After a closing quote, spaces are dropped and other characters are appended: `"ab"
            // x` gives "abx".
            if (quotedField) {
                // text after a closing quote: kept, as most readers do
                if (!isTrimmable(c))
                    field.append(c);
            } else {
                field.append(c);
                fieldHasText = fieldHasText || !isTrimmable(c);
            }
            ++pos_;
        }
        // The last field is always closed, so an empty line gives one empty field and "a,b," gives
        // three fields.
        endField();
        // This drops the placeholder that endField added with the overflow note.
        if (record.fields.size() > StatementReader::MaxColumns)
            record.fields.removeLast();
        if (tooLong)
            record.problems.append(QStringLiteral("a field longer than %1 characters was cut")
                                       .arg(StatementReader::MaxFieldLength));
        return true;
    }

private:
    // pos_ stands on an opening quote. Reads up to the closing quote (doubled quotes stand for
    // one) into field, leaving pos_ after it. Returns -1 when the text ends first.
    qsizetype readQuoted(QString& field)
    {
        // The caller hands over a buffer that may still hold unquoted spaces read before the
        // quote, so it is cleared first.
        field.clear();
        qsizetype p = pos_ + 1;
        int lines = 0;
        while (p < text_.size()) {
            const QChar c = text_.at(p);
            if (c == QLatin1Char('"')) {
                // A doubled quote stands for one quote character: `"a""b"` reads as a"b.
                if (p + 1 < text_.size() && text_.at(p + 1) == QLatin1Char('"')) {
                    field.append(c);
                    p += 2;
                    continue;
                }
                pos_ = p + 1;
                // line_ moves ahead only on success, so after a failure the rewind in next has
                // nothing to undo here.
                line_ += lines;
                return p;
            }
            // A CRLF is counted once, by its LF, and a lone CR is counted by itself.
            if (c == QLatin1Char('\n') || (c == QLatin1Char('\r') && !(p + 1 < text_.size() && text_.at(p + 1) == QLatin1Char('\n'))))
                ++lines;
            field.append(c);
            ++p;
        }
        return -1;
    }

    // The record of one physical line where a quote was never closed: quotes are read as in
    // a quoted field up to the end of the line; the line is flagged.
    bool nextUnquoted(Record& record)
    {
        // This scans to the end of the physical line that starts at the rewound record start.
        qsizetype end = pos_;
        while (end < text_.size() && text_.at(end) != QLatin1Char('\n') && text_.at(end) != QLatin1Char('\r'))
            ++end;
        const QString line = text_.mid(pos_, end - pos_);
        pos_ = end;
        // This also moves line_ on, so the following record is numbered from the next physical
        // line.
        skipLineBreak();
        // This clears any fields collected before the rewind.
        record.fields.clear();
        QString field;
        bool inQuotes = false;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line.at(i);
            if (c == QLatin1Char('"')) {
                if (inQuotes && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                    field.append(c);
                    ++i;
                } else {
                    // Here a quote anywhere toggles quoting, even in the middle of a field,
                    // whereas next treats a quote after text as a literal.
                    inQuotes = !inQuotes;
                }
            } else if (c == delimiter_ && !inQuotes) {
                record.fields.append(trimField(field).left(StatementReader::MaxFieldLength));
                field.clear();
            } else {
                field.append(c);
            }
            // Reading stops after MaxColumns fields; the rest of the line is dropped without its
            // own note.
            if (record.fields.size() >= StatementReader::MaxColumns)
                break;
        }
        // The last field is added only if there is still room, so the count never goes over
        // MaxColumns.
        if (record.fields.size() < StatementReader::MaxColumns)
            record.fields.append(trimField(field).left(StatementReader::MaxFieldLength));
        record.problems.append(QStringLiteral("a quote is not closed"));
        return true;
    }

    // This consumes CR, LF or CRLF and always advances line_, even at the end of the text.
    void skipLineBreak()
    {
        if (pos_ < text_.size() && text_.at(pos_) == QLatin1Char('\r'))
            ++pos_;
        if (pos_ < text_.size() && text_.at(pos_) == QLatin1Char('\n'))
            ++pos_;
        ++line_;
    }

    const QString& text_;
    QChar delimiter_;
    qsizetype pos_ = 0;
    int line_ = 1;
};

// This is also true for an empty list.
bool allEmpty(const QStringList& fields)
{
    return std::all_of(fields.begin(), fields.end(), [](const QString& f) { return f.isEmpty(); });
}

} // namespace

Statement StatementReader::read(const QByteArray& bytes, const Options& options)
{
    Statement statement;
    // The NUL check runs on the raw bytes before any decoding.
    if (bytes.contains('\0')) {
        statement.error = QStringLiteral("The file holds binary data, not the text of a statement.");
        return statement;
    }
    const QString text = Win1252::decodeDeliberately(bytes);
    RecordSplitter splitter(text, options.delimiter);

    Record record;
    bool found = false;
    // Records with at most one field before the first table line are read and thrown away.
    while (splitter.next(record)) {
        if (record.fields.size() > 1) {
            found = true;
            break;
        }
    }
    if (!found) {
        statement.error = NoTableLineMessage;
        return statement;
    }
    // headerLine records the physical line of the first table line, whether or not it holds
    // headers.
    statement.headerLine = record.fileLine;
    const int columns = static_cast<int>(record.fields.size());
    for (int k = 0; k < columns; ++k) {
        // Without headers every name is empty, so each column becomes Column_k. A blank header
        // cell is named the same way, so a blank third header gives "Column_3".
        const QString name = options.headers ? record.fields.at(k) : QString();
        statement.columnNames.append(name.isEmpty() ? QStringLiteral("Column_%1").arg(k + 1) : name);
    }

    std::vector<Record> data;
    // Without headers the first table line is the first data line as well.
    if (!options.headers)
        data.push_back(record);
    while (splitter.next(record))
        data.push_back(record);
    // Flipping happens before ids are given, so id 1 goes to the last record in the file.
    if (options.flip)
        std::reverse(data.begin(), data.end());

    int id = 0;
    int ragged = 0;
    for (Record& r : data) {
        // The id is counted before skipping, so empty lines leave gaps in the ids while keeping
        // each id tied to its position.
        ++id;
        if (allEmpty(r.fields))
            continue;
        const int count = static_cast<int>(r.fields.size());
        // A ragged line is flagged on the line itself and counted for the one warning for the
        // whole file below.
        if (count != columns) {
            ++ragged;
            r.problems.append(QStringLiteral("%1 fields where the first table line has %2").arg(count).arg(columns));
        }
        // With 4 columns, a record of 6 fields loses its last 2, and a record of 2 fields gets 2
        // empty ones added.
        while (r.fields.size() > columns)
            r.fields.removeLast();
        while (r.fields.size() < columns)
            r.fields.append(QString());
        statement.lines.push_back(StatementLine{id, r.fileLine, std::move(r.fields), std::move(r.problems)});
    }
    // At most one warning is added, and its advice depends on the delimiter in use.
    if (ragged > 0) {
        statement.warnings.append(
            QStringLiteral("Statement File contains inconsistent data. Try changing delimiter in the top section of this screen.\n\r")
            + (options.delimiter == QLatin1Char(',')
                   ? QStringLiteral("If you are importing a COMMA delimited file - try downloading TAB delimited file and repeat import.")
                   : QStringLiteral("If you are importing a TAB delimited file - try downloading COMMA delimited file and repeat import.")));
    }
    return statement;
}

Statement StatementReader::readFile(const QString& path, const Options& options)
{
    Statement statement;
    const QFileInfo info(path);
    // An empty path gets the same message as a missing file.
    if (path.isEmpty() || !info.exists()) {
        statement.error = FileNotFoundMessage;
        return statement;
    }
    if (!info.isFile()) {
        statement.error = QStringLiteral("\"%1\" is not a file.").arg(path);
        return statement;
    }
    // The size is checked before reading, so an oversized file is never loaded into memory.
    if (info.size() > MaxFileBytes) {
        statement.error = QStringLiteral("The file is larger than %1 MB; a statement is never that large.")
                              .arg(MaxFileBytes / (1024 * 1024));
        return statement;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        statement.error = QStringLiteral("The file cannot be read: %1").arg(file.errorString());
        return statement;
    }
    return read(file.readAll(), options);
}
