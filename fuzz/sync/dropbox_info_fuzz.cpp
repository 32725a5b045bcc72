// The shared-folder client's information file is read at every start to find the shared folder.
// The reader takes a path: each input goes to a scratch file, on a memory file system where there
// is one, so that the disk does not set the pace.
#include "shell/DropboxLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

QString scratchTemplate()
{
    const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return base + QStringLiteral("/fuzz-info-XXXXXX");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir(scratchTemplate());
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
