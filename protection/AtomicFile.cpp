#include "protection/AtomicFile.h"
#include "shell/CrashPoints.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Between the target's name and mkstemp's six characters: a name no user file is likely to have.
constexpr char kPartial[] = ".partial-";

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

AtomicFile::AtomicFile(QString target)
    : target_(std::move(target))
{
}

AtomicFile::~AtomicFile()
{
    discard();
}

bool AtomicFile::open(QString* error)
{
    // A write cut short by a crash leaves its temporary file behind; the next write of the same
    // target removes it, so that leftovers never pile up from run to run.
    const QFileInfo target(target_);
    const QString prefix = target.fileName() + QLatin1String(kPartial);
    const QFileInfoList leftovers = target.dir().entryInfoList({prefix + QStringLiteral("??????")},
                                                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& leftover : leftovers)
        if (!leftover.isSymLink())
            QFile::remove(leftover.absoluteFilePath());
    // mkstemp creates the file with mode 0600 and a name no other file has.
    QByteArray pattern = QFile::encodeName(target_ + QLatin1String(kPartial) + QStringLiteral("XXXXXX"));
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0) {
        if (error)
            *error = systemError(errno);
        return false;
    }
    temporary_ = QFile::decodeName(pattern);
    crashPoint("file.temporary-created");
    return true;
}

bool AtomicFile::write(const void* data, std::size_t size, QString* error)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd_, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            if (error)
                *error = systemError(errno);
            return false;
        }
        bytes += written;
        size -= std::size_t(written);
    }
    return true;
}

bool AtomicFile::commit(Replace replace, QString* error)
{
    const auto fail = [error](int code) {
        if (error)
            *error = systemError(code);
        return false;
    };
    if (fd_ < 0)
        return fail(EBADF);
    if (::fsync(fd_) != 0)
        return fail(errno);
    crashPoint("file.flushed");
    if (::close(fd_) != 0) {
        fd_ = -1;
        return fail(errno);
    }
    fd_ = -1;
    const QByteArray from = QFile::encodeName(temporary_);
    const QByteArray to = QFile::encodeName(target_);
    if (replace == Replace::Allowed) {
        if (::rename(from.constData(), to.constData()) != 0)
            return fail(errno);
    } else {
        // A hard link never replaces an existing name: the check and the rename are one step.
        if (::link(from.constData(), to.constData()) != 0)
            return fail(errno);
        ::unlink(from.constData());
    }
    crashPoint("file.renamed");
    committed_ = true;
    temporary_.clear();
    SyncFolderOf(target_);
    return true;
}

void AtomicFile::discard()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!committed_ && !temporary_.isEmpty())
        ::unlink(QFile::encodeName(temporary_).constData());
    temporary_.clear();
}

bool SyncFolderOf(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
