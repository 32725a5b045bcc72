#pragma once
#include <QByteArray>
#include <QString>

// Writes a POSIX tar (ustar) archive: the format of a release archive. Any header type can be
// written, so that archives a reader must refuse (links, devices, escaping names) can be made too.
class TarWriter
{
public:
    void addFile(const QString& path, const QByteArray& contents, bool executable = false);
    void addFolder(const QString& path);
    // type is the ustar type letter ('0' file, '2' symbolic link, '3' character device ...).
    void addEntry(const QString& path, char type, const QByteArray& contents, int mode, const QString& linkTarget = {});
    QByteArray finish() const; // the archive with its two closing zero blocks

private:
    QByteArray data_;
};
