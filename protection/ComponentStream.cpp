/*
 * Turns a component stream into a tree of StreamObject nodes and writes such a tree back in the
 * textual form. The stream may be textual or binary, with the binary form marked by the four bytes
 * "TPF0". Each node has a class name, an optional name, its properties in stream order and its
 * child objects. read picks the reader by that signature. Both readers walk the input with a
 * private position, recurse once per nested object or value, stop at the first error by throwing
 * Failure, and bound nesting with MaxDepth. The writer works from the tree alone, so anything a
 * reader passes over without storing is not written back.
 */
#include "protection/ComponentStream.h"

#include "shell/Win1252.h"

#include <QList>
#include <QStringList>
#include <QtEndian>

// Linear, case-insensitive search: with two properties of the same name the first is returned, and
// nullptr when none matches.
const StreamValue* StreamObject::property(QStringView propertyName) const
{
    for (const auto& [name, value] : properties)
        if (name.compare(propertyName, Qt::CaseInsensitive) == 0)
            return &value;
    return nullptr;
}

// Depth-first in pre-order: this object is checked before its children, and each child's whole
// subtree before the next child, so the first match in stream order wins.
const StreamObject* StreamObject::findClass(QStringView name) const
{
    if (className.compare(name, Qt::CaseInsensitive) == 0)
        return this;
    for (const StreamObject& child : children)
        if (const StreamObject* found = child.findClass(name))
            return found;
    return nullptr;
}

namespace {

// Bound on the nesting of objects and of values alike, counted from the root at 0; it keeps the
// recursion of both readers from exhausting the stack on deeply nested input.
constexpr int MaxDepth = 48;

// Thrown by both readers at the first error and caught only in ComponentStream::read; why already
// carries the line or byte position.
struct Failure
{
    QString why;
};

// ---- the textual form

class TextReader
{
public:
    explicit TextReader(QString text)
        : text_(std::move(text))
    {
    }

    // The whole text must be exactly one root object; anything but whitespace after its final
    // "end" is an error.
    StreamObject document()
    {
        StreamObject root = object(0);
        skipSpace();
        if (pos_ < text_.size())
            fail(QStringLiteral("text after the last \"end\""));
        return root;
    }

private:
    [[noreturn]] void fail(const QString& why)
    {
        int line = 1;
        for (qsizetype i = 0; i < pos_ && i < text_.size(); ++i)
            line += text_[i] == u'\n';
        throw Failure{QStringLiteral("line %1: %2").arg(line).arg(why)};
    }

    void skipSpace()
    {
        while (pos_ < text_.size() && text_[pos_].isSpace())
            ++pos_;
    }

    // Tests case-insensitively for a whole word without consuming it: "end" matches before a space
    // or the end of text but not inside "endDate", since a following letter, digit or underscore
    // rejects the match.
    bool atWord(QStringView word)
    {
        skipSpace();
        if (text_.size() - pos_ < word.size() || QStringView(text_).mid(pos_, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype after = pos_ + word.size();
        return after >= text_.size() || !(text_[after].isLetterOrNumber() || text_[after] == u'_');
    }

    // Letters, digits, underscores and dots all belong to a name, so a dotted property name such
    // as Font.Size is read as one name; an empty name is an error.
    QString name()
    {
        skipSpace();
        const qsizetype start = pos_;
        while (pos_ < text_.size() && (text_[pos_].isLetterOrNumber() || text_[pos_] == u'_' || text_[pos_] == u'.'))
            ++pos_;
        if (pos_ == start)
            fail(QStringLiteral("a name is expected"));
        return text_.mid(start, pos_ - start);
    }

    // Consumes c only when it is the next non-space character; otherwise the position stays just
    // past the skipped whitespace.
    bool take(QChar c)
    {
        skipSpace();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    // Parses "object|inherited|inline [Name:] Class [Index]", then properties and nested objects
    // in any order until "end".
    StreamObject object(int depth)
    {
        if (depth > MaxDepth)
            fail(QStringLiteral("objects nested too deeply"));
        if (!atWord(u"object") && !atWord(u"inherited") && !atWord(u"inline"))
            fail(QStringLiteral("\"object\" is expected"));
        // atWord only peeked at the keyword; this consumes it, so which of the three keywords
        // opened the object is not kept.
        name();
        StreamObject result;
        const QString first = name();
        // With a colon the first word is the object's name, e.g. "object Button1: TButton" gives
        // name Button1 and class TButton; without one it is the class and the name stays empty.
        if (take(u':')) {
            result.name = first;
            result.className = name();
        } else {
            result.className = first;
        }
        // The bracketed index is read past and not stored.
        if (take(u'[')) {
            name();
            if (!take(u']'))
                fail(QStringLiteral("\"]\" is expected"));
        }
        for (;;) {
            // atWord only peeks; name() then consumes the word "end" itself.
            if (atWord(u"end")) {
                name();
                return result;
            }
            if (atWord(u"object") || atWord(u"inherited") || atWord(u"inline")) {
                result.children.push_back(object(depth + 1));
                continue;
            }
            // Any other word is a property name, which must be followed by "=" and one value one
            // level deeper.
            const QString property = name();
            if (!take(u'='))
                fail(QStringLiteral("\"=\" is expected after %1").arg(property));
            result.properties.emplace_back(property, value(depth + 1));
        }
    }

    // The first non-space character chooses the kind; any other start is read as a name and
    // classified as nil, a boolean or an identifier.
    StreamValue value(int depth)
    {
        if (depth > MaxDepth)
            fail(QStringLiteral("values nested too deeply"));
        skipSpace();
        if (pos_ >= text_.size())
            fail(QStringLiteral("a value is expected"));
        const QChar c = text_[pos_];
        StreamValue v;
        if (c == u'\'' || c == u'#') {
            v.kind = StreamValue::Kind::String;
            v.text = stringExpression();
        } else if (c == u'(') {
            ++pos_;
            v.kind = StreamValue::Kind::List;
            // Items follow each other with no separator up to the closing parenthesis; when it is
            // missing the next value() call fails at the end of the text.
            while (!take(u')'))
                v.items.push_back(value(depth + 1));
        } else if (c == u'[') {
            ++pos_;
            v.kind = StreamValue::Kind::Set;
            // Commas between set members are optional, since take consumes one only when present.
            while (!take(u']')) {
                StreamValue item;
                item.kind = StreamValue::Kind::Identifier;
                item.text = name();
                v.items.push_back(item);
                take(u',');
            }
        } else if (c == u'{') {
            ++pos_;
            v.kind = StreamValue::Kind::Binary;
            QByteArray hex;
            // Every non-space character up to "}" is collected and then decoded as hex; a closing
            // brace missing from the text fails just below.
            while (pos_ < text_.size() && text_[pos_] != u'}') {
                if (!text_[pos_].isSpace())
                    hex.append(char(text_[pos_].toLatin1()));
                ++pos_;
            }
            if (!take(u'}'))
                fail(QStringLiteral("\"}\" is expected"));
            v.bytes = QByteArray::fromHex(hex);
        } else if (c == u'<') {
            ++pos_;
            v.kind = StreamValue::Kind::Collection;
            // Each item is "item", then name = value pairs, then "end". It is stored as a List
            // whose even positions hold the names as identifiers and whose odd positions hold
            // their values, the shape writeValue expects.
            while (!take(u'>')) {
                if (!atWord(u"item"))
                    fail(QStringLiteral("\"item\" is expected"));
                name();
                StreamValue item;
                item.kind = StreamValue::Kind::List;
                while (!atWord(u"end")) {
                    StreamValue property;
                    property.kind = StreamValue::Kind::Identifier;
                    property.text = name();
                    if (!take(u'='))
                        fail(QStringLiteral("\"=\" is expected"));
                    item.items.push_back(property);
                    item.items.push_back(value(depth + 1));
                }
                name();
                v.items.push_back(item);
            }
        } else if (c == u'-' || c == u'+' || c.isDigit()) {
            // A number runs over letters, digits and dots, taking a sign only right after an e or
            // E, so "1.5E-3" is one token.
            const qsizetype start = pos_++;
            while (pos_ < text_.size() && (text_[pos_].isLetterOrNumber() || text_[pos_] == u'.' ||
                                           ((text_[pos_] == u'-' || text_[pos_] == u'+') && text_[pos_ - 1].toLower() == u'e')))
                ++pos_;
            v.text = text_.mid(start, pos_ - start);
            bool isInteger = false;
            v.integer = v.text.toLongLong(&isInteger);
            // Text that converts to a 64-bit integer gives Integer, e.g. "-12"; anything else,
            // such as "1.5E-3", becomes Float with its text kept unchanged for writeValue.
            v.kind = isInteger ? StreamValue::Kind::Integer : StreamValue::Kind::Float;
        } else {
            v.text = name();
            if (v.text.compare(u"nil", Qt::CaseInsensitive) == 0) {
                v.kind = StreamValue::Kind::Nil;
            } else if (v.text.compare(u"true", Qt::CaseInsensitive) == 0 || v.text.compare(u"false", Qt::CaseInsensitive) == 0) {
                v.kind = StreamValue::Kind::Boolean;
                // The spelling is matched in any case; true is stored as 1 and false as 0.
                v.integer = v.text.compare(u"true", Qt::CaseInsensitive) == 0;
            } else {
                v.kind = StreamValue::Kind::Identifier;
            }
        }
        return v;
    }

    // 'text''s'#13#10'more' + 'next line'
    QString stringExpression()
    {
        // Collects touching quoted runs and #codes, then, while a "+" follows, the next such
        // group. For example 'it''s'#13#10 + 'x' gives it's, CR, LF, x.
        QString out;
        for (;;) {
            skipSpace();
            bool any = false;
            while (pos_ < text_.size() && (text_[pos_] == u'\'' || text_[pos_] == u'#')) {
                any = true;
                if (text_[pos_] == u'#') {
                    ++pos_;
                    const qsizetype start = pos_;
                    while (pos_ < text_.size() && text_[pos_].isDigit())
                        ++pos_;
                    bool ok = false;
                    const uint code = text_.mid(start, pos_ - start).toUInt(&ok);
                    // No digits after # (toUInt of an empty string fails) or a code beyond the
                    // Unicode range ends the parse.
                    if (!ok || code > 0x10FFFF)
                        fail(QStringLiteral("a character code is expected after #"));
                    // UTF-16 units as written (a pair joins into one character); larger codes whole.
                    if (code <= 0xFFFF)
                        out += QChar(char16_t(code));
                    else
                        out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
                    continue;
                }
                // Inside quotes a doubled quote stands for one quote, and the string must close
                // before its line ends.
                ++pos_;
                for (;;) {
                    if (pos_ >= text_.size() || text_[pos_] == u'\n')
                        fail(QStringLiteral("a string does not end on its line"));
                    if (text_[pos_] == u'\'') {
                        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == u'\'') {
                            out += u'\'';
                            pos_ += 2;
                            continue;
                        }
                        ++pos_;
                        break;
                    }
                    out += text_[pos_++];
                }
            }
            if (!any)
                fail(QStringLiteral("a string is expected"));
            // take skips newlines too, so a "+" at the start of the next line still continues the
            // string.
            if (!take(u'+'))
                return out;
        }
    }

    QString text_;
    qsizetype pos_ = 0;
};

// ---- the binary form

class BinaryReader
{
public:
    explicit BinaryReader(QByteArrayView bytes)
        : bytes_(bytes)
    {
    }

    // read has already checked the four signature bytes, so reading starts right after them; bytes
    // after the root object are not examined.
    StreamObject document()
    {
        pos_ = 4; // "TPF0"
        StreamObject root = object(0);
        return root;
    }

private:
    [[noreturn]] void fail(const QString& why) { throw Failure{QStringLiteral("byte %1: %2").arg(pos_).arg(why)}; }

    // Every read goes through here. The length check rejects negative counts taken from length
    // fields and any read past the end, and on success it returns a pointer to the bytes just
    // consumed.
    const char* need(qsizetype count)
    {
        if (count < 0 || bytes_.size() - pos_ < count)
            fail(QStringLiteral("the stream ends early"));
        const char* at = bytes_.data() + pos_;
        pos_ += count;
        return at;
    }
    quint8 byte() { return quint8(*need(1)); }
    qint32 int32() { return qFromLittleEndian<qint32>(need(4)); }
    // One length byte, then that many Windows-1252 bytes. A zero length gives an empty string,
    // which is how the lists of property names and set members end.
    QString shortString()
    {
        const quint8 length = byte();
        return Win1252::decode(QByteArrayView(need(length), length));
    }

    // An object is an optional flags byte, the class name, the name, properties up to an empty
    // name, then child objects up to a zero byte.
    StreamObject object(int depth)
    {
        if (depth > MaxDepth)
            fail(QStringLiteral("objects nested too deeply"));
        StreamObject result;
        quint8 flags = 0;
        // A flags byte is recognised by its high four bits all being set; only its low four bits
        // are kept.
        if (pos_ < bytes_.size() && (quint8(bytes_[pos_]) & 0xF0) == 0xF0) {
            flags = byte() & 0x0F;
            // The position value is parsed only to move past it; it is not stored.
            if (flags & 0x02) // a position among inherited children
                value(depth + 1);
        }
        result.className = shortString();
        result.name = shortString();
        for (QString name = shortString(); !name.isEmpty(); name = shortString())
            result.properties.emplace_back(name, value(depth + 1));
        // A zero byte ends the children; if the data runs out first, the loop stops and the byte()
        // below fails with "the stream ends early".
        while (pos_ < bytes_.size() && bytes_[pos_] != 0)
            result.children.push_back(object(depth + 1));
        byte(); // end of the children
        return result;
    }

    // A type byte selects the encoding. Integers of 1, 2, 4 or 8 bytes are read little-endian and
    // sign-extended into integer.
    StreamValue value(int depth)
    {
        if (depth > MaxDepth)
            fail(QStringLiteral("values nested too deeply"));
        StreamValue v;
        const quint8 type = byte();
        switch (type) {
        case 1: // list
            v.kind = StreamValue::Kind::List;
            while (pos_ < bytes_.size() && bytes_[pos_] != 0)
                v.items.push_back(value(depth + 1));
            byte();
            break;
        case 2: v.kind = StreamValue::Kind::Integer; v.integer = qint8(byte()); break;
        case 3: v.kind = StreamValue::Kind::Integer; v.integer = qFromLittleEndian<qint16>(need(2)); break;
        case 4: v.kind = StreamValue::Kind::Integer; v.integer = int32(); break;
        case 19: v.kind = StreamValue::Kind::Integer; v.integer = qFromLittleEndian<qint64>(need(8)); break;
        // Float encodings are passed over by their size without being decoded, so such values keep
        // an empty text.
        case 5: v.kind = StreamValue::Kind::Float; need(10); break;   // extended
        case 15: v.kind = StreamValue::Kind::Float; need(4); break;   // single
        case 16: case 17: case 21: v.kind = StreamValue::Kind::Float; need(8); break; // currency, date, double
        case 6: v.kind = StreamValue::Kind::String; v.text = shortString(); break;
        case 7: v.kind = StreamValue::Kind::Identifier; v.text = shortString(); break;
        case 8: case 9: v.kind = StreamValue::Kind::Boolean; v.integer = type == 9; break;
        // These two types carry no data after the type byte.
        case 0: case 13: v.kind = StreamValue::Kind::Nil; break;
        case 10: {
            v.kind = StreamValue::Kind::Binary;
            const qint32 length = int32();
            v.bytes = QByteArray(need(length), length);
            break;
        }
        case 11:
            v.kind = StreamValue::Kind::Set;
            // Members are short strings up to an empty one.
            for (QString item = shortString(); !item.isEmpty(); item = shortString())
                v.items.push_back(StreamValue{StreamValue::Kind::Identifier, item, 0, {}, {}});
            break;
        case 12: {
            v.kind = StreamValue::Kind::String;
            const qint32 length = int32();
            v.text = Win1252::decode(QByteArrayView(need(length), length));
            break;
        }
        case 18: {
            v.kind = StreamValue::Kind::String;
            const qint32 count = int32();
            // The count of UTF-16 units is checked against half the remaining bytes before it is
            // doubled, so a negative or oversized count fails at once.
            if (count < 0 || count > (bytes_.size() - pos_) / 2)
                fail(QStringLiteral("the stream ends early"));
            const char* chars = need(qsizetype(count) * 2);
            v.text.resize(count);
            for (qint32 i = 0; i < count; ++i)
                v.text[i] = QChar(qFromLittleEndian<quint16>(chars + 2 * i));
            break;
        }
        case 20: {
            v.kind = StreamValue::Kind::String;
            const qint32 length = int32();
            v.text = QString::fromUtf8(need(length), length);
            break;
        }
        // Each item may start with an order value, recognised by an integer type byte (2, 3 or 4)
        // and discarded. Then come name/value pairs up to an empty name, and a final zero byte
        // ends the collection.
        case 14:
            v.kind = StreamValue::Kind::Collection;
            while (pos_ < bytes_.size() && bytes_[pos_] != 0) {
                StreamValue item;
                item.kind = StreamValue::Kind::List;
                const quint8 next = quint8(bytes_[pos_]);
                if (next == 2 || next == 3 || next == 4)
                    value(depth + 1); // the item's order
                for (QString name = shortString(); !name.isEmpty(); name = shortString()) {
                    item.items.push_back(StreamValue{StreamValue::Kind::Identifier, name, 0, {}, {}});
                    item.items.push_back(value(depth + 1));
                }
                v.items.push_back(item);
            }
            byte();
            break;
        default:
            fail(QStringLiteral("unknown value type %1").arg(type));
        }
        return v;
    }

    QByteArrayView bytes_;
    qsizetype pos_ = 0;
};

// ---- writing the textual form

// Printable ASCII in quotes, every other UTF-16 unit as #code (a character outside the basic
// plane as its two units), as the platform writes it.
QString quoted(const QString& text)
{
    // An empty string still needs its pair of quotes. Otherwise quote runs open and close around
    // each printable stretch, e.g. it's followed by CR and LF gives 'it''s'#13#10.
    if (text.isEmpty())
        return QStringLiteral("''");
    QString out;
    // Tracks whether a quoted run is in progress, so neighbouring printable characters share one
    // pair of quotes.
    bool open = false;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit >= 32 && unit < 127) {
            if (!open)
                out += u'\'';
            open = true;
            out += unit == u'\'' ? QStringLiteral("''") : QString(c);
        } else {
            if (open)
                out += u'\'';
            open = false;
            out += u'#' + QString::number(unit);
        }
    }
    if (open)
        out += u'\'';
    return out;
}

void writeValue(QString& out, const StreamValue& v, int indent);

// Each item goes on its own CRLF-started line, indented two spaces per level. The caller writes
// the brackets, so the closing one follows the last item directly.
void writeListItems(QString& out, const std::vector<StreamValue>& items, int indent)
{
    const QString pad(indent * 2, u' ');
    for (std::size_t i = 0; i < items.size(); ++i) {
        out += QStringLiteral("\r\n") + pad;
        writeValue(out, items[i], indent);
    }
}

// Integers are written from the number, Floats and identifiers from their kept text, strings
// through quoted. For example, a list of 1 and 2 as a property of the root gives "(", then "    1"
// and "    2)" on their own lines.
void writeValue(QString& out, const StreamValue& v, int indent)
{
    switch (v.kind) {
    case StreamValue::Kind::Integer: out += QString::number(v.integer); break;
    case StreamValue::Kind::Float: out += v.text; break;
    case StreamValue::Kind::String: out += quoted(v.text); break;
    case StreamValue::Kind::Identifier: out += v.text; break;
    case StreamValue::Kind::Nil: out += QStringLiteral("nil"); break;
    case StreamValue::Kind::Boolean: out += v.integer ? QStringLiteral("True") : QStringLiteral("False"); break;
    case StreamValue::Kind::List:
        out += u'(';
        writeListItems(out, v.items, indent + 1);
        out += u')';
        break;
    case StreamValue::Kind::Set: {
        QStringList names;
        for (const StreamValue& item : v.items)
            names << item.text;
        out += u'[' + names.join(QStringLiteral(", ")) + u']';
        break;
    }
    // Binary data is one line of uppercase hex in braces, the form TextReader reads back.
    case StreamValue::Kind::Binary: out += u'{' + QString::fromLatin1(v.bytes.toHex().toUpper()) + u'}'; break;
    case StreamValue::Kind::Collection: {
        // Items sit one level deeper than the value and their name = value lines one level more.
        // Names come from the even positions and values from the odd ones; an unpaired last
        // element is left out.
        const QString pad((indent + 1) * 2, u' ');
        out += u'<';
        for (const StreamValue& item : v.items) {
            out += QStringLiteral("\r\n") + pad + QStringLiteral("item");
            for (std::size_t i = 0; i + 1 < item.items.size(); i += 2) {
                out += QStringLiteral("\r\n") + pad + QStringLiteral("  ") + item.items[i].text + QStringLiteral(" = ");
                writeValue(out, item.items[i + 1], indent + 2);
            }
            out += QStringLiteral("\r\n") + pad + QStringLiteral("end");
        }
        out += u'>';
        break;
    }
    }
}

// Writes "object" with the name and class, or the class alone when unnamed. Each property follows
// on its own line two spaces deeper, then the child objects one level deeper, then "end", all with
// CRLF line ends.
void writeObject(QString& out, const StreamObject& object, int indent)
{
    const QString pad(indent * 2, u' ');
    out += pad + QStringLiteral("object ");
    out += object.name.isEmpty() ? object.className : object.name + QStringLiteral(": ") + object.className;
    out += QStringLiteral("\r\n");
    for (const auto& [name, value] : object.properties) {
        out += pad + QStringLiteral("  ") + name + QStringLiteral(" = ");
        writeValue(out, value, indent + 1);
        out += QStringLiteral("\r\n");
    }
    for (const StreamObject& child : object.children)
        writeObject(out, child, indent + 1);
    out += pad + QStringLiteral("end\r\n");
}

} // namespace

namespace ComponentStream {

// On a Failure, ok stays false, root stays default-constructed and error holds the message with
// its line or byte position.
ReadResult read(QByteArrayView bytes)
{
    ReadResult result;
    try {
        // Only the signature decides the form; all other input is taken as text.
        if (bytes.startsWith("TPF0"))
            result.root = BinaryReader(bytes).document();
        else
            result.root = TextReader(Win1252::decodeDeliberately(bytes)).document();
        result.ok = true;
    } catch (const Failure& failure) {
        result.error = failure.why;
    }
    return result;
}

// The root is written at indent 0, its properties and children from indent 1.
QByteArray writeText(const StreamObject& root)
{
    QString out;
    writeObject(out, root, 0);
    return out.toUtf8(); // only ASCII: every other character is written as #code
}

} // namespace ComponentStream
