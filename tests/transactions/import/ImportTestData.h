/*
 * Builds paths to import test data under a directory set at build time, and writes test files,
 * doing nothing when a file cannot be opened.
 */
#pragma once
#include <QFile>
#include <QString>

// Files of tests/data/import.
inline QString importData(const char* name)
{
    return QStringLiteral(TALLICOR_IMPORT_DATA "/") + QString::fromLatin1(name);
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}
