// The program on a data folder that fills up, with a file-size limit, and on a read-only data
// folder: it may refuse, but it says so in a message, and the last good copy of the data (with
// every edit committed before) is what the next start finds once there is room again.
#include "CrashTable.h"
#include "Expectation.h"
#include "NamedCase.h"
#include "ProgramPlace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSet>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/statvfs.h>

namespace {

// A file system mounted over a folder for the length of a test; the folder's own files are
// copied in, and back out before it is taken away.
class MountOver
{
public:
    enum class Kind { SmallTmpfs, ReadOnlyBind };

    MountOver(QString folder, Kind kind, qint64 tmpfsBytes = 0)
        : folder_(std::move(folder))
    {
        const QByteArray path = QFile::encodeName(folder_);
        if (kind == Kind::ReadOnlyBind) {
            // Root ignores permissions: only a read-only mount refuses root's writes.
            if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0) {
                error_ = QString::fromLocal8Bit(std::strerror(errno));
                return;
            }
            mounted_ = true;
            if (::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
                error_ = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        kept_ = folder_ + QStringLiteral(".kept");
        QDir().rename(folder_, kept_);
        QDir().mkpath(folder_);
        const QByteArray options = "size=" + QByteArray::number(tmpfsBytes) + ",mode=0700";
        if (::mount("tmpfs", path.constData(), "tmpfs", 0, options.constData()) != 0) {
            error_ = QString::fromLocal8Bit(std::strerror(errno));
            QDir(folder_).removeRecursively();
            QDir().rename(kept_, folder_);
            kept_.clear();
            return;
        }
        mounted_ = true;
        for (const QFileInfo& file : QDir(kept_).entryInfoList(QDir::Files | QDir::Hidden))
            if (!QFile::copy(file.filePath(), folder_ + u'/' + file.fileName()))
                error_ = QStringLiteral("%1 does not fit on the small file system").arg(file.fileName());
    }
    ~MountOver()
    {
        if (!mounted_)
            return;
        if (!kept_.isEmpty()) {
            // What the run left is the data folder's content from now on.
            QDir(kept_).removeRecursively();
            QDir().mkpath(kept_);
            for (const QFileInfo& file : QDir(folder_).entryInfoList(QDir::Files | QDir::Hidden))
                QFile::copy(file.filePath(), kept_ + u'/' + file.fileName());
        }
        ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
        if (!kept_.isEmpty()) {
            QDir(folder_).removeRecursively();
            QDir().rename(kept_, folder_);
        }
    }
    // Why the mount could not be made (empty when it was).
    const QString& error() const { return error_; }
    // Leaves this many bytes free on the small file system.
    bool leaveFree(qint64 bytes)
    {
        struct statvfs fs{};
        if (::statvfs(QFile::encodeName(folder_).constData(), &fs) != 0)
            return false;
        const qint64 available = qint64(fs.f_bavail) * qint64(fs.f_frsize);
        QFile ballast(ballastPath());
        if (!ballast.open(QIODevice::WriteOnly))
            return false;
        const QByteArray block(1 << 16, 'x');
        for (qint64 left = available - bytes; left > 0; left -= block.size())
            if (ballast.write(block.constData(), std::min<qint64>(left, block.size())) <= 0)
                break;
        return ballast.flush();
    }
    void makeRoom() { QFile::remove(ballastPath()); }

private:
    QString ballastPath() const { return folder_ + QStringLiteral("/zz-ballast"); }
    QString folder_;
    QString kept_;
    QString error_;
    bool mounted_ = false;
};

qint64 bytesOf(const QString& folder)
{
    qint64 total = 0;
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        total += file.size();
    return total;
}

enum class Medium { FullTmpfs, SharedFullTmpfs, FileSizeLimit, ReadOnly };

struct TightCase : NamedCase
{
    bool protection;
    bool sharedFolder;
    Medium medium;
    // Tmpfs: bytes left free; FileSizeLimit: the largest file the program may write. Either
    // counts from the plain database's size when relative.
    qint64 bytes;
    bool relative = false;
};

class TightDataFolder : public ::testing::TestWithParam<TightCase>
{
};

// Whether an edit or the close did not go through (each commit point passed, the close ended).
bool failedSomewhere(const ProgramPlace::Run& run)
{
    for (const char* committed : {"import.committed", "notes.saved", "vault.saved", "close.done"})
        if (!run.passed(committed))
            return true;
    return run.exitCode != 0;
}

TEST_P(TightDataFolder, RefusesWithAMessageAndKeepsTheLastGoodCopy)
{
    const TightCase& c = GetParam();
    ProgramPlace place({.protection = c.protection, .sharedFolder = c.sharedFolder});
    Expectation expected;
    const ProgramPlace::Run clean = place.run();
    ASSERT_EQ(clean.exitCode, 0) << clean.errorOutput.toStdString();
    expected.afterRun(clean);
    const QMap<QString, qint64> atRestFiles = place.files();
    const QSet<QString> atRest(atRestFiles.keyBegin(), atRestFiles.keyEnd());
    const QString data = QDir(place.dataFolder()).absolutePath();
    // The plain database's size (an encrypted one is 32 bytes longer).
    const qint64 database = std::max(QFileInfo(data + QStringLiteral("/Tallicor.mdb")).size(),
                                     QFileInfo(data + QStringLiteral("/Tallicor.enc")).size() - 32);
    const qint64 bytes = c.relative ? database + c.bytes : c.bytes;

    ProgramPlace::Run tight;
    {
        std::optional<MountOver> mount;
        ProgramPlace::Limits limits;
        switch (c.medium) {
        case Medium::FullTmpfs:
        case Medium::SharedFullTmpfs: {
            const QString folder = c.medium == Medium::FullTmpfs ? data : QDir(place.sharedFolder()).absolutePath();
            // Room for the files as they are and twice the database (a decrypted copy at start).
            mount.emplace(folder, MountOver::Kind::SmallTmpfs, bytesOf(folder) + 2 * database + (1 << 20));
            if (!mount->error().isEmpty())
                GTEST_SKIP() << "no tmpfs can be mounted here (" << mount->error().toStdString()
                             << "); the file-size limit cases cover a write that finds no room";
            ASSERT_TRUE(mount->leaveFree(std::max<qint64>(bytes, 0)));
            break;
        }
        case Medium::ReadOnly:
            mount.emplace(data, MountOver::Kind::ReadOnlyBind);
            if (!mount->error().isEmpty())
                GTEST_SKIP() << "no read-only bind mount can be made here (" << mount->error().toStdString()
                             << "); as root, file permissions alone would not refuse a write";
            break;
        case Medium::FileSizeLimit:
            limits.fileSizeBytes = bytes;
            break;
        }
        tight = place.run(QString(), limits);
        if (mount)
            mount->makeRoom();
    }
    ASSERT_TRUE(tight.started && !tight.timedOut) << "the program hung: " << tight.errorOutput.toStdString();
    expected.afterRun(tight);
    const QMap<QString, qint64> afterFiles = place.files();
    const QSet<QString> after(afterFiles.keyBegin(), afterFiles.keyEnd());
    // A refusal is shown, never only written to standard error.
    if (failedSomewhere(tight) || after != atRest) {
        EXPECT_FALSE(tight.shown().isEmpty()) << "something failed without a message; standard error: "
                                              << tight.errorOutput.toStdString();
    }

    // With room again, the next start opens the last good copy with every committed edit.
    const ProgramPlace::Run next = place.run();
    ASSERT_TRUE(next.started && !next.timedOut) << next.errorOutput.toStdString();
    ASSERT_EQ(next.exitCode, 0) << next.errorOutput.toStdString();
    for (const QJsonObject& shown : next.shown())
        EXPECT_NE(shown.value("icon").toString(), QStringLiteral("question")) << shown.value("text").toString().toStdString();
    const std::optional<QJsonObject> state = next.state();
    ASSERT_TRUE(state.has_value());
    const QStringList faults = expected.check(*state);
    EXPECT_TRUE(faults.isEmpty()) << faults.join("; ").toStdString();
    const QMap<QString, qint64> endFiles = place.files();
    const QSet<QString> end(endFiles.keyBegin(), endFiles.keyEnd());
    EXPECT_EQ(end, atRest) << "left behind: " << QStringList((end - atRest).values()).join(", ").toStdString();

    QStringList shown;
    for (const QJsonObject& line : tight.shown())
        shown << line.value("text").toString(line.value("title").toString());
    QStringList done;
    for (const QJsonObject& line : tight.report)
        if (line.value("kind").toString() != QLatin1String("state") && line.value("kind").toString() != QLatin1String("box"))
            done << line.value("kind").toString() + (line.contains("text") ? QStringLiteral(" (") + line.value("text").toString() + u')' : QString());
    CrashTable::add(QString::fromLatin1(c.name), QStringLiteral("(no crash: a tight data folder)"),
                    QStringLiteral("exit %1; session: %2; shown: %3").arg(tight.exitCode).arg(CrashTable::brief(done), CrashTable::brief(shown)),
                    faults.isEmpty() ? QStringLiteral("every committed edit, the files at rest") : faults.join(QStringLiteral("; ")));
}

INSTANTIATE_TEST_SUITE_P(
    Media, TightDataFolder,
    ::testing::Values(TightCase{{"NoRoomLeftProtected"}, true, false, Medium::FullTmpfs, 0},
                      TightCase{{"NoRoomLeftPlain"}, false, false, Medium::FullTmpfs, 0},
                      TightCase{{"NoRoomToDecrypt"}, true, false, Medium::FullTmpfs, -256 * 1024, true},
                      TightCase{{"RoomForLittleMorePlain"}, false, false, Medium::FullTmpfs, 16 * 1024},
                      TightCase{{"SharedFolderFullPlain"}, false, true, Medium::SharedFullTmpfs, 64 * 1024},
                      TightCase{{"SharedFolderFullProtected"}, true, true, Medium::SharedFullTmpfs, 64 * 1024},
                      TightCase{{"FileSizeLimitBelowTheEncryptedCopy"}, true, false, Medium::FileSizeLimit, 16, true},
                      // Below the database, yet above the engine's own lock tables (which it maps
                      // into memory: a limit below them ends the engine with SIGBUS).
                      TightCase{{"FileSizeLimitBelowTheDatabase"}, false, false, Medium::FileSizeLimit, 2 << 20},
                      TightCase{{"ReadOnlyProtected"}, true, false, Medium::ReadOnly, 0},
                      TightCase{{"ReadOnlyPlain"}, false, false, Medium::ReadOnly, 0}),
    CaseName());

} // namespace
