/*
 * Reads a ustar archive held in memory and unpacks it. list walks the 512-byte headers in turn,
 * checking each checksum, the ustar magic, the size and mode fields, the path and the entry type,
 * and returns entries that point into the archive's bytes. unpack calls list first, so a refused
 * archive writes nothing, then creates the target folder and writes each entry from its offset,
 * removing the whole folder on the first failure.
 */
#include "update/ReleaseArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cstring>

namespace {

// The tar unit: each header is one block, and each file's contents are padded up to a whole number
// of blocks.
constexpr qsizetype Block = 512;

bool refuse(QString* reason, const QString& why)
{
    if (reason)
        *reason = why;
    return false;
}

// A NUL-terminated field (or the whole field when it has no NUL).
QByteArray field(const char* data, int length)
{
    int n = 0;
    while (n < length && data[n] != '\0')
        ++n;
    return QByteArray(data, n);
}

// An octal number field; spaces and NULs around it are allowed, anything else is not.
bool octal(const char* data, int length, qint64* value)
{
    qint64 result = 0;
    int i = 0;
    while (i < length && data[i] == ' ')
        ++i;
    int digits = 0;
    for (; i < length && data[i] >= '0' && data[i] <= '7'; ++i, ++digits) {
        // Refuses before result * 8 could pass about 2^43, so a long run of digits cannot overflow
        // qint64.
        if (result > (qint64(1) << 40))
            return false;
        result = result * 8 + (data[i] - '0');
    }
    // Only padding may follow the digits: "755 \0" gives 493, while "75x" or "7 5" is refused.
    for (; i < length; ++i)
        if (data[i] != ' ' && data[i] != '\0')
            return false;
    if (digits == 0)
        return false;
    *value = result;
    return true;
}

bool checksumMatches(const char* header)
{
    qint64 stored = 0;
    if (!octal(header + 148, 8, &stored))
        return false;
    // The ustar checksum is the unsigned sum of all 512 header bytes, with the 8 bytes of the
    // checksum field itself counted as spaces.
    qint64 sum = 0;
    for (int i = 0; i < Block; ++i)
        sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(header[i]);
    return sum == stored;
}

// The relative path of an entry, or empty when it could leave the folder.
QString cleanPath(const QByteArray& raw)
{
    if (raw.isEmpty() || raw.startsWith('/') || raw.contains('\\'))
        return {};
    QStringList kept;
    for (const QByteArray& step : raw.split('/')) {
        // Empty and "." steps are dropped, so "./bin//app" becomes "bin/app"; a ".." anywhere
        // refuses the path, even when it would stay inside.
        if (step.isEmpty() || step == ".")
            continue;
        if (step == "..")
            return {};
        const QString name = QString::fromUtf8(step);
        if (name.toUtf8() != step) // not valid UTF-8
            return {};
        kept.append(name);
    }
    return kept.join(u'/');
}

} // namespace

bool ReleaseArchive::list(const QByteArray& archive, QList<Entry>* entries, QString* reason)
{
    QList<Entry> found;
    QHash<QString, bool> kinds; // path -> is a folder
    const char* data = archive.constData();
    qsizetype at = 0;
    bool ended = false;
    while (at + Block <= archive.size()) {
        const char* header = data + at;
        if (std::all_of(header, header + Block, [](char c) { return c == '\0'; })) {
            ended = true;
            break;
        }
        if (!checksumMatches(header))
            return refuse(reason, QStringLiteral("The release archive is damaged (a header's checksum does not match)."));
        if (std::memcmp(header + 257, "ustar", 5) != 0)
            return refuse(reason, QStringLiteral("The release archive is not a tar archive."));
        qint64 size = 0;
        if (!octal(header + 124, 12, &size))
            return refuse(reason, QStringLiteral("The release archive is damaged (a size cannot be read)."));
        qint64 mode = 0;
        if (!octal(header + 100, 8, &mode))
            return refuse(reason, QStringLiteral("The release archive is damaged (a mode cannot be read)."));
        const char type = header[156];
        const QByteArray prefix = field(header + 345, 155);
        const QByteArray name = field(header + 0, 100);
        const QByteArray raw = prefix.isEmpty() ? name : prefix + '/' + name;
        const QString path = cleanPath(raw);
        if (path.isEmpty()) {
            // An entry naming only the archive's root, such as the folder "./", cleans to nothing,
            // yet with "/x" appended it cleans to exactly "x", so it is skipped. Every other empty
            // result is a path that could leave the folder.
            if (cleanPath(raw + "/x") == QLatin1String("x") && type == '5') { // "./" itself
                at += Block;
                continue;
            }
            return refuse(reason, QStringLiteral("The release archive names a file outside its folder: %1")
                                      .arg(QString::fromUtf8(raw.left(200))));
        }
        Entry entry;
        entry.path = path;
        if (type == '5') {
            entry.folder = true;
            size = 0;
        } else if (type != '0' && type != '\0') {
            return refuse(reason, QStringLiteral("The release archive holds %1, which is not a plain file or folder.")
                                      .arg(path));
        }
        // Example: a size of 1000 takes (1000 + 511) / 512 = 2 blocks, 1024 bytes, so the next
        // header starts 512 + 1024 bytes further on.
        const qsizetype padded = (size + Block - 1) / Block * Block;
        // The first test rejects a huge size before it is added to at. The second requires the
        // whole padded contents, not just the file's bytes, to lie inside the archive.
        if (size > archive.size() || at + Block + padded > archive.size())
            return refuse(reason, QStringLiteral("The release archive is cut short."));
        entry.offset = at + Block;
        entry.size = static_cast<qsizetype>(size);
        entry.executable = (mode & 0111) != 0;
        // A name twice (a folder may be named again), or anything inside a file.
        const QStringList steps = path.split(u'/');
        // Each parent of the path, "a" and "a/b" for "a/b/c", must not have been seen as a file,
        // and is recorded as a folder.
        for (qsizetype i = 1; i < steps.size(); ++i) {
            const QString parent = steps.mid(0, i).join(u'/');
            if (kinds.contains(parent) && !kinds.value(parent))
                return refuse(reason, QStringLiteral("The release archive puts %1 inside a file.").arg(path));
            kinds.insert(parent, true);
        }
        // A path seen before passes again only when it is a folder both times, so a file named
        // twice, or a file where a folder was implied, is refused.
        if (kinds.contains(path) && !(entry.folder && kinds.value(path)))
            return refuse(reason, QStringLiteral("The release archive names %1 twice.").arg(path));
        kinds.insert(path, entry.folder);
        found.append(entry);
        if (found.size() > MaxEntries)
            return refuse(reason, QStringLiteral("The release archive has too many entries."));
        at += Block + padded;
    }
    if (!ended)
        return refuse(reason, QStringLiteral("The release archive is cut short."));
    if (entries)
        *entries = found;
    return true;
}

bool ReleaseArchive::unpack(const QByteArray& archive, const QString& targetFolder, QString* reason)
{
    QList<Entry> entries;
    if (!list(archive, &entries, reason))
        return false;
    QDir target(targetFolder);
    // An existing target is refused before anything is created, so undo only ever removes a folder
    // this call made.
    if (target.exists())
        return refuse(reason, QStringLiteral("The folder %1 is in the way.").arg(targetFolder));
    if (!QDir().mkpath(targetFolder))
        return refuse(reason, QStringLiteral("The folder %1 cannot be created.").arg(targetFolder));
    const auto undo = [&](const QString& why) {
        QDir(targetFolder).removeRecursively();
        return refuse(reason, why);
    };
    for (const Entry& entry : entries) {
        const QString path = target.filePath(entry.path);
        if (entry.folder) {
            if (!QDir().mkpath(path))
                return undo(QStringLiteral("The folder %1 cannot be created.").arg(path));
            continue;
        }
        // Parents are made for each file too, since an archive need not list its folders before
        // their files.
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return undo(QStringLiteral("The folder of %1 cannot be created.").arg(path));
        QFile file(path);
        // NewOnly: never through anything that is already there.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            file.write(archive.constData() + entry.offset, entry.size) != entry.size || !file.flush())
            return undo(QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString()));
        // Files get 0644, or 0755 when the archive set any execute bit. All other archived mode
        // bits are dropped.
        const QFileDevice::Permissions readWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ReadGroup | QFileDevice::ReadOther;
        const QFileDevice::Permissions run = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        file.setPermissions(entry.executable ? readWrite | run : readWrite);
    }
    return true;
}
