#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// The notes sheet: named text columns ("A" to "Z" unless a file says otherwise) and rows of
// cells; an empty cell and a missing value are the same.
struct NotesSheet
{
    QStringList fields;
    std::vector<QStringList> rows; // each row has one cell per field

    // The sheet without a file: 26 columns A..Z and 100 empty rows.
    static NotesSheet builtIn();
    bool operator==(const NotesSheet&) const = default;
};

// The notes file ("Tallicor.dat"): the in-memory table's data object in the component stream,
// written in the textual form and read in either form.
namespace NotesFile {

struct ReadResult
{
    bool ok = false;
    QString error; // "Invalid stream format." and where, for a file that is not a data object
    NotesSheet sheet;
};
ReadResult read(const QByteArray& bytes);
QByteArray write(const NotesSheet& sheet);

// File helpers: save replaces the file atomically (readable by the user alone).
ReadResult load(const QString& path);
bool save(const NotesSheet& sheet, const QString& path, QString* error);

} // namespace NotesFile

// The notes file as the section uses it: read on every visit, written on every leave, except that
// a file that cannot be read is kept byte for byte (the section then shows it as unreadable and
// takes no edits) until a later visit reads it.
class NotesStore
{
public:
    explicit NotesStore(QString path)
        : path_(std::move(path))
    {
    }
    const QString& path() const { return path_; }

    // The file's sheet, or the built-in sheet when there is no file. A failure keeps the result's
    // error and makes save() refuse.
    NotesFile::ReadResult open();
    bool canSave() const { return canSave_; }
    bool save(const NotesSheet& sheet, QString* error);

private:
    QString path_;
    bool canSave_ = true;
};
