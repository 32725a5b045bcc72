#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <utility>
#include <vector>

// The platform's component stream that the notes file is written in: objects with properties
// and child objects, in the textual form ("object Name: TClass ... end") or the binary form
// (signature "TPF0"). Only the value kinds a data object uses are kept apart; the rest are read
// and passed over.
struct StreamValue
{
    enum class Kind { Integer, Float, String, Identifier, Nil, Boolean, List, Set, Binary, Collection };
    Kind kind = Kind::Nil;
    QString text;           // String, Identifier, Float as written
    qint64 integer = 0;     // Integer, Boolean
    std::vector<StreamValue> items; // List, Set (identifiers), Collection (one List per item)
    QByteArray bytes;       // Binary
};

struct StreamObject
{
    QString name;
    QString className;
    std::vector<std::pair<QString, StreamValue>> properties;
    std::vector<StreamObject> children;

    const StreamValue* property(QStringView propertyName) const;
    // The first object of that class here or below, depth first.
    const StreamObject* findClass(QStringView name) const;
};

namespace ComponentStream {

struct ReadResult
{
    bool ok = false;
    QString error;
    StreamObject root;
};
// Text when the bytes do not start with "TPF0". Nesting deeper than a few dozen levels, or text
// after the last "end", is refused.
ReadResult read(QByteArrayView bytes);

// The textual form, two spaces per level, CR LF line ends; strings quote printable ASCII and
// write other characters as #code.
QByteArray writeText(const StreamObject& root);

} // namespace ComponentStream
