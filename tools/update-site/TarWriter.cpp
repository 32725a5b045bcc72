/*
 * Builds a ustar archive in memory. addFile() and addFolder() both go through addEntry(), which
 * appends to data_ a 512-byte header and then the contents, zero-padded to the next 512-byte
 * boundary. finish() returns a copy with the two zero blocks that close an archive, leaving data_
 * open for more entries.
 */
#include "TarWriter.h"

#include <algorithm>
#include <cstring>

namespace {

// Writes value as length-1 zero-padded octal digits followed by a NUL. For example, mode 0644 in
// an 8-byte field becomes "0000644".
void putOctal(char* field, int length, qint64 value)
{
    const QByteArray text = QByteArray::number(value, 8).rightJustified(length - 1, '0');
    std::memcpy(field, text.constData(), static_cast<size_t>(length - 1));
    field[length - 1] = '\0';
}

} // namespace

void TarWriter::addFile(const QString& path, const QByteArray& contents, bool executable)
{
    addEntry(path, '0', contents, executable ? 0755 : 0644);
}

void TarWriter::addFolder(const QString& path)
{
    addEntry(path.endsWith(u'/') ? path : path + u'/', '5', {}, 0755);
}

void TarWriter::addEntry(const QString& path, char type, const QByteArray& contents, int mode, const QString& linkTarget)
{
    char header[512] = {};
    QByteArray name = path.toUtf8();
    // Long names go into the prefix field at a "/".
    if (name.size() > 100) {
        // The prefix field at offset 345 holds up to 155 bytes. The cut is the last '/' at or
        // before index 155, and the part after it becomes the name.
        const qsizetype cut = name.lastIndexOf('/', 155);
        std::memcpy(header + 345, name.constData(), static_cast<size_t>(cut));
        name = name.mid(cut + 1);
    }
    std::memcpy(header, name.constData(), static_cast<size_t>(std::min<qsizetype>(name.size(), 100)));
    putOctal(header + 100, 8, mode);
    putOctal(header + 108, 8, 0);
    putOctal(header + 116, 8, 0);
    putOctal(header + 124, 12, contents.size());
    // The modification time is fixed, so identical input gives byte-identical archives.
    putOctal(header + 136, 12, 1700000000);
    header[156] = type;
    const QByteArray link = linkTarget.toUtf8();
    std::memcpy(header + 157, link.constData(), static_cast<size_t>(std::min<qsizetype>(link.size(), 100)));
    std::memcpy(header + 257, "ustar", 6);
    std::memcpy(header + 263, "00", 2);
    // The checksum is the byte sum of the header with its own field counted as eight spaces. It is
    // then stored as six octal digits, a NUL and a space.
    std::memset(header + 148, ' ', 8);
    unsigned sum = 0;
    for (unsigned char c : header)
        sum += c;
    putOctal(header + 148, 7, sum);
    header[155] = ' ';
    data_.append(header, 512);
    data_.append(contents);
    // Pads to a block boundary: 1000 bytes of contents get 24 zero bytes, and empty contents get
    // none.
    data_.append(QByteArray((512 - contents.size() % 512) % 512, '\0'));
}

QByteArray TarWriter::finish() const
{
    return data_ + QByteArray(1024, '\0');
}
