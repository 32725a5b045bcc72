#pragma once
#include <QByteArray>
#include <QString>

// The version file of the update site: an INI text whose [Update] section names the newest
// version ("Version") and, optionally, the system package of that version ("Package", an address
// relative to the version file's own).
struct VersionFile
{
    // The most bytes a version file may have; anything longer is not a version file.
    static constexpr qsizetype MaxBytes = 64 * 1024;

    QString version;
    QString package;

    // Reads the text. Empty (with the reason) when it has no usable "Version": none, an empty
    // one, or one of 21 or more characters (an error page or a damaged file, not a version).
    static bool parse(const QByteArray& bytes, VersionFile* out, QString* reason);
};
