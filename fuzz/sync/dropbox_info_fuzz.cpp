// The shared-folder client's information file is read at every start to find the shared folder.
#include "shell/DropboxLocation.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("info.json"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    const DropboxLocation::Personal personal = DropboxLocation::readInfo(path);
    if (!personal.path.isEmpty() && !personal.path.startsWith(u'/'))
        __builtin_trap(); // only an absolute path is ever taken
    return 0;
}
