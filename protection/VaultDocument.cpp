/*
 * Converts the vault tree to and from its XML text. write builds the whole text as a QString, with
 * writeFolderContent recursing through the folders and escaping every attribute value, then
 * encodes it as UTF-8. read streams tokens from QXmlStreamReader, keeping a stack of pointers to
 * the folder being filled and an element depth, and marks each unknown or nested element to be
 * skipped until its end tag at the same depth. repaired cuts a damaged text after its first
 * closing root tag so that the caller can read it again.
 */
#include "protection/VaultDocument.h"

#include "shell/Win1252.h"

#include <QXmlStreamReader>

namespace {

// Attribute text in double quotes. Characters XML 1.0 cannot hold (controls other than tab and
// line breaks) are dropped; they cannot be typed into the dialog in any case.
void appendEscaped(QString& out, const QString& value)
{
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'&': out += QStringLiteral("&amp;"); break;
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'>': out += QStringLiteral("&gt;"); break;
        case u'"': out += QStringLiteral("&quot;"); break;
        case u'\'': out += QStringLiteral("&apos;"); break;
        // Tab is referenced as well, since attribute normalisation would otherwise also turn it
        // into a space.
        case u'\r': out += QStringLiteral("&#13;"); break;
        case u'\n': out += QStringLiteral("&#10;"); break;
        case u'\t': out += QStringLiteral("&#9;"); break;
        default:
            // Besides the controls below 0x20, the noncharacters U+FFFE and U+FFFF are dropped;
            // surrogate halves pass through, so a pair is copied as its two units.
            if (c.unicode() >= 0x20 && c.unicode() != 0xFFFE && c.unicode() != 0xFFFF)
                out += c;
        }
    }
}

void appendAttribute(QString& out, const char* name, const QString& value)
{
    // The leading space lets callers append straight after the element name: name "title" with
    // value a&b gives ` title="a&amp;b"`.
    out += u' ' + QLatin1String(name) + QStringLiteral("=\"");
    appendEscaped(out, value);
    out += u'"';
}

// Writes every record of the folder before its subfolders, indenting two spaces per depth and
// ending each line with CRLF; a subfolder with no records and no subfolders becomes a self-closing
// group, and others recurse one level deeper.
void writeFolderContent(QString& out, const VaultFolder& folder, int depth)
{
    const QString indent(depth * 2, u' ');
    for (const VaultRecord& record : folder.records) {
        out += indent + QStringLiteral("<password");
        appendAttribute(out, "title", record.title);
        // The title is always written, even when empty; the other five are written only when
        // non-empty, so an empty field and an absent attribute read back the same.
        const std::pair<const char*, const QString*> optional[] = {
            {"login", &record.login},     {"password", &record.password}, {"remark", &record.remark},
            {"custom1", &record.custom1}, {"custom2", &record.custom2},
        };
        for (const auto& [name, value] : optional)
            if (!value->isEmpty())
                appendAttribute(out, name, *value);
        out += QStringLiteral("/>\r\n");
    }
    for (const VaultFolder& child : folder.folders) {
        out += indent + QStringLiteral("<group");
        appendAttribute(out, "title", child.name);
        if (child.isEmpty()) {
            out += QStringLiteral("/>\r\n");
            continue;
        }
        out += QStringLiteral(">\r\n");
        writeFolderContent(out, child, depth + 1);
        out += indent + QStringLiteral("</group>\r\n");
    }
}

// Returns the first attribute whose name matches without regard to case, or an empty string when
// none does, so a missing attribute reads as an empty field.
QString attribute(const QXmlStreamAttributes& attributes, QStringView name)
{
    for (const QXmlStreamAttribute& a : attributes)
        if (a.name().compare(name, Qt::CaseInsensitive) == 0)
            return a.value().toString();
    return {};
}

bool named(const QXmlStreamReader& reader, QStringView name)
{
    return reader.name().compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

namespace VaultXml {

QByteArray write(const VaultFolder& vault)
{
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<root>\r\n");
    // Records and groups start at depth 1, inside root, so they are indented by two spaces.
    writeFolderContent(out, vault, 1);
    out += QStringLiteral("</root>\r\n");
    return out.toUtf8();
}

QByteArray emptyDocument()
{
    return write(VaultFolder{});
}

ReadResult read(QByteArrayView text, VaultFolder& vault)
{
    // The output is reset first, and the error paths below reset it again, so a failed read does
    // not hand back a half-built tree.
    vault = VaultFolder{};
    QXmlStreamReader reader;
    // Valid UTF-8 bytes are passed on as they are; any other bytes are first decoded from
    // Windows-1252 into text.
    if (Win1252::isValidUtf8(text))
        reader.addData(QByteArray(text.data(), text.size()));
    else
        reader.addData(Win1252::decode(text));
    // The path from the top folder to the folder being read.
    std::vector<VaultFolder*> path{&vault};
    int depth = 0;          // element depth
    int skipUntil = -1;     // inside an ignored element: its depth
    bool rootSeen = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            return {ReadStatus::Refused, QStringLiteral("The vault file declares a document type; it is not read.")};
        if (token == QXmlStreamReader::StartElement) {
            // The depth rises for every start tag, even inside skipped elements, so the end tag
            // that finishes a skip can be recognised by depth alone.
            ++depth;
            if (skipUntil >= 0)
                continue;
            // The first element must be root; any other top element is skipped with its content,
            // and the read then fails for lack of a root.
            if (depth == 1) {
                rootSeen = named(reader, u"root");
                if (!rootSeen)
                    skipUntil = depth;
                continue;
            }
            // A group is appended to the current folder and becomes the current one until its end
            // tag. The pointer to the back of the parent's vector stays valid because the parent
            // receives nothing new while the child is open.
            if (named(reader, u"group")) {
                VaultFolder& parent = *path.back();
                parent.folders.push_back(VaultFolder{attribute(reader.attributes(), u"title"), {}, {}});
                path.push_back(&parent.folders.back());
            } else if (named(reader, u"password")) {
                const QXmlStreamAttributes a = reader.attributes();
                path.back()->records.push_back({attribute(a, u"title"), attribute(a, u"login"), attribute(a, u"password"),
                                                attribute(a, u"remark"), attribute(a, u"custom1"),
                                                attribute(a, u"custom2")});
                skipUntil = depth; // a password's children mean nothing
            } else {
                // Unknown elements are skipped with all their content; for example, a <note>
                // inside a group leaves the group unchanged.
                skipUntil = depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // Only the end tag at the depth where skipping began ends the skip: when skipping
            // starts at depth 3, end tags at depth 4 pass by. Only unskipped group end tags pop
            // the path, so root, at depth 1, never does.
            if (skipUntil == depth)
                skipUntil = -1;
            else if (skipUntil < 0 && depth > 1 && named(reader, u"group"))
                path.pop_back();
            --depth;
        }
    }
    // A well-formedness error makes atEnd true and ends the loop, and the partial tree is then
    // discarded.
    if (reader.hasError()) {
        vault = VaultFolder{};
        return {ReadStatus::Malformed, reader.errorString()};
    }
    if (!rootSeen) {
        vault = VaultFolder{};
        return {ReadStatus::Malformed, QStringLiteral("The vault file has no root element.")};
    }
    return {};
}

// For "<root>…</root>garbage" the text is kept up to and including "</root>". The byte search
// works for UTF-8 and Windows-1252 alike, because the tag is plain ASCII.
QByteArray repaired(QByteArrayView text)
{
    static const QByteArray closing("</root>");
    const qsizetype at = QByteArrayView(text).indexOf(closing);
    if (at < 0)
        return {};
    return QByteArray(text.data(), at + closing.size());
}

} // namespace VaultXml
