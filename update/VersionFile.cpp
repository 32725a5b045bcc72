/*
 * Parses the update site's version file. Text over MaxBytes is refused before parsing; otherwise
 * Version and Package are read from the [Update] section and trimmed. An empty or over-long
 * Version fails with a reason, and out is written only on success; out and reason may each be
 * null.
 */
#include "update/VersionFile.h"

#include "shell/IniFile.h"
#include "update/VersionNumber.h"

bool VersionFile::parse(const QByteArray& bytes, VersionFile* out, QString* reason)
{
    const auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (bytes.size() > MaxBytes)
        return fail(QStringLiteral("The version file is too large."));
    IniFile ini;
    ini.loadFromBytes(bytes);
    const QString section = QStringLiteral("Update");
    const QString version = ini.readString(section, QStringLiteral("Version")).trimmed();
    if (version.isEmpty())
        return fail(QStringLiteral("The version file names no version."));
    if (version.size() > VersionNumber::MaxLength)
        return fail(QStringLiteral("The version file's version is not a version number."));
    VersionFile result;
    result.version = version;
    // Package is optional and is kept to at most 1024 characters.
    result.package = ini.readString(section, QStringLiteral("Package")).trimmed().left(1024);
    if (out)
        *out = result;
    return true;
}
