#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

// The release archive of a program that runs from its own folder: a POSIX tar (ustar) file of the
// program folder's contents. Only plain files and folders are accepted; a link of any kind, a
// device, a FIFO, an absolute path, a ".." step, a name given twice or an archive extension the
// reader does not know refuses the whole archive, so unpacking can never write outside its folder.
class ReleaseArchive
{
public:
    struct Entry
    {
        QString path;      // relative, "/"-separated, without "." steps
        bool folder = false;
        bool executable = false;
        qsizetype offset = 0; // of the contents in the archive
        qsizetype size = 0;
    };

    static constexpr qsizetype MaxEntries = 100000;

    // Reads the table of contents. Empty with the reason when the archive is refused.
    static bool list(const QByteArray& archive, QList<Entry>* entries, QString* reason);
    // Unpacks into targetFolder, which must not exist yet (it is created). On refusal nothing is
    // written (the listing is checked before the first file), or what was written is removed.
    static bool unpack(const QByteArray& archive, const QString& targetFolder, QString* reason);
};
