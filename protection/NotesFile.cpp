/*
 * Converts a notes sheet (field names plus rows of text cells) to a component stream and back, and
 * lets NotesStore open and save it at one path. read finds the first TMemTableDataEh object, takes
 * field names from its DataStruct children and rows from the Data list of its RecordsList
 * children. write builds the same shape under a root of that class, so a written sheet reads back.
 * NotesStore::open must run before save, because it decides whether saving is allowed; an existing
 * file that failed to read is never overwritten.
 */
#include "protection/NotesFile.h"
#include "shell/CrashPoints.h"

#include "protection/AtomicFile.h"
#include "protection/ComponentStream.h"

#include <QFile>
#include <QRegularExpression>

NotesSheet NotesSheet::builtIn()
{
    NotesSheet sheet;
    // The built-in sheet has 26 fields named A to Z and 100 rows of 26 empty cells. It is used
    // when no notes file exists yet.
    for (char c = 'A'; c <= 'Z'; ++c)
        sheet.fields << QString(QChar(c));
    sheet.rows.assign(100, QStringList(sheet.fields.size()));
    return sheet;
}

namespace NotesFile {

namespace {

constexpr int FieldWidth = 10;

// ok stays false; the detail from the stream or the table checks follows the fixed first line,
// after CR LF.
ReadResult invalid(const QString& detail)
{
    ReadResult result;
    result.error = QStringLiteral("Invalid stream format.");
    if (!detail.isEmpty())
        result.error += QStringLiteral("\r\n") + detail;
    return result;
}

StreamValue text(const QString& value)
{
    StreamValue v;
    v.kind = StreamValue::Kind::String;
    v.text = value;
    return v;
}

StreamValue identifier(const QString& value)
{
    StreamValue v;
    v.kind = StreamValue::Kind::Identifier;
    v.text = value;
    return v;
}

StreamValue integer(qint64 value)
{
    StreamValue v;
    v.kind = StreamValue::Kind::Integer;
    v.integer = value;
    return v;
}

} // namespace

ReadResult read(const QByteArray& bytes)
{
    const ComponentStream::ReadResult stream = ComponentStream::read(bytes);
    if (!stream.ok)
        return invalid(stream.error);
    const StreamObject* data = stream.root.findClass(u"TMemTableDataEh");
    if (!data)
        return invalid(QStringLiteral("the file holds no table data"));
    ReadResult result;
    // Fields of every DataStruct part are gathered in order, with the part name compared without
    // regard to case. A field without a string FieldName takes its object's name.
    for (const StreamObject& part : data->children) {
        if (part.name.compare(u"DataStruct", Qt::CaseInsensitive) != 0)
            continue;
        for (const StreamObject& field : part.children) {
            const StreamValue* name = field.property(u"FieldName");
            result.sheet.fields << (name && name->kind == StreamValue::Kind::String ? name->text : field.name);
        }
    }
    // A sheet with no fields is refused, since every row is sized to the field count.
    if (result.sheet.fields.isEmpty())
        return invalid(QStringLiteral("the table has no fields"));
    for (const StreamObject& part : data->children) {
        if (part.name.compare(u"RecordsList", Qt::CaseInsensitive) != 0)
            continue;
        // A RecordsList without Data adds no rows, and several RecordsList parts append their rows
        // in turn.
        const StreamValue* rows = part.property(u"Data");
        if (!rows)
            continue;
        if (rows->kind != StreamValue::Kind::List)
            return invalid(QStringLiteral("the rows are not a list"));
        for (const StreamValue& row : rows->items) {
            if (row.kind != StreamValue::Kind::List)
                return invalid(QStringLiteral("a row is not a list"));
            QStringList cells(result.sheet.fields.size());
            // Extra values of a row are dropped; missing ones are empty cells.
            for (qsizetype i = 0; i < cells.size() && i < qsizetype(row.items.size()); ++i) {
                const StreamValue& cell = row.items[std::size_t(i)];
                // String cells keep their text, and integers are written in decimal, so 42 gives
                // "42". Floats keep their text as written, and nil leaves the cell empty; any
                // other kind refuses the whole file.
                if (cell.kind == StreamValue::Kind::String)
                    cells[i] = cell.text;
                else if (cell.kind == StreamValue::Kind::Integer || cell.kind == StreamValue::Kind::Float)
                    cells[i] = cell.kind == StreamValue::Kind::Integer ? QString::number(cell.integer) : cell.text;
                else if (cell.kind != StreamValue::Kind::Nil)
                    return invalid(QStringLiteral("a cell is neither text nor nil"));
            }
            result.sheet.rows.push_back(cells);
        }
    }
    result.ok = true;
    return result;
}

QByteArray write(const NotesSheet& sheet)
{
    StreamObject structure{QStringLiteral("DataStruct"), QStringLiteral("TMTDataStructEh"), {}, {}};
    for (qsizetype i = 0; i < sheet.fields.size(); ++i) {
        const QString& field = sheet.fields[i];
        // The object is named after the field when the name can be one; FieldName is what counts.
        static const QRegularExpression nameShape(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        // A field "First name" at index 2 cannot be an identifier, so its object is named Field3.
        const QString objectName = nameShape.match(field).hasMatch() ? field : QStringLiteral("Field%1").arg(i + 1);
        StreamObject column{objectName, QStringLiteral("TMTStringDataFieldEh"), {}, {}};
        column.properties.emplace_back(QStringLiteral("FieldName"), text(field));
        column.properties.emplace_back(QStringLiteral("StringDataType"), identifier(QStringLiteral("fdtStringEh")));
        column.properties.emplace_back(QStringLiteral("DisplayWidth"), integer(FieldWidth));
        structure.children.push_back(column);
    }
    StreamValue rows;
    rows.kind = StreamValue::Kind::List;
    for (const QStringList& cells : sheet.rows) {
        StreamValue row;
        row.kind = StreamValue::Kind::List;
        for (qsizetype i = 0; i < sheet.fields.size(); ++i) {
            const QString cell = cells.value(i);
            StreamValue value;
            // Empty or missing cells are written as nil, which read turns back into empty cells.
            // Cells beyond the field count are not written.
            if (!cell.isEmpty())
                value = text(cell);
            row.items.push_back(value);
        }
        rows.items.push_back(row);
    }
    StreamObject records{QStringLiteral("RecordsList"), QStringLiteral("TRecordsListEh"), {}, {}};
    records.properties.emplace_back(QStringLiteral("Data"), rows);
    // The root is of class TMemTableDataEh, the class that read searches for.
    StreamObject data{QStringLiteral("MemTableData"), QStringLiteral("TMemTableDataEh"), {}, {structure, records}};
    return ComponentStream::writeText(data);
}

ReadResult load(const QString& path)
{
    QFile file(path);
    // An unopenable file gives ok false with the system's reason, without the stream-format
    // prefix.
    if (!file.open(QIODevice::ReadOnly)) {
        ReadResult result;
        result.error = file.errorString();
        return result;
    }
    return read(file.readAll());
}

bool save(const NotesSheet& sheet, const QString& path, QString* error)
{
    const QByteArray bytes = write(sheet);
    AtomicFile file(path);
    // Short-circuits: the file is committed only if it opened and the whole write succeeded, and
    // the crash point is reached only after a commit.
    const bool saved = file.open(error) && file.write(bytes.constData(), std::size_t(bytes.size()), error)
        && file.commit(AtomicFile::Replace::Allowed, error);
    if (saved)
        crashPoint("notes.saved");
    return saved;
}

} // namespace NotesFile

NotesFile::ReadResult NotesStore::open()
{
    // A missing file is not an error: the built-in sheet is shown and may be saved to this path.
    if (!QFile::exists(path_)) {
        canSave_ = true;
        NotesFile::ReadResult result;
        result.ok = true;
        result.sheet = NotesSheet::builtIn();
        return result;
    }
    NotesFile::ReadResult result = NotesFile::load(path_);
    // A file that exists but fails to load blocks saving, so notes that could not be read are not
    // replaced by what is on screen.
    canSave_ = result.ok;
    return result;
}

bool NotesStore::save(const NotesSheet& sheet, QString* error)
{
    // Refused while the last open failed to load an existing file.
    if (!canSave_) {
        if (error)
            *error = QStringLiteral("The notes file could not be read and is kept as it is.");
        return false;
    }
    return NotesFile::save(sheet, path_, error);
}
