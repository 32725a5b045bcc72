// Swapping program folders: the new program takes the old one's place with the user's data folder
// inside it, and a swap that cannot be made leaves the old program and its data where they were.
#include "TempDir.h"
#include "update/ProgramSwap.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace {

void write(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class ProgramSwapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program = dir.file(QStringLiteral("Tallicor"));
        incoming = dir.file(QStringLiteral("Tallicor.incoming"));
        write(program + QStringLiteral("/tallicor"), "old program");
        write(program + QStringLiteral("/user/Tallicor.mdb"), "the household's data");
        write(incoming + QStringLiteral("/tallicor"), "new program");
    }

    TempDir dir;
    QString program;
    QString incoming;
};

TEST_F(ProgramSwapTest, PutsTheNewProgramInPlaceWithTheUsersData)
{
    QString reason;
    ASSERT_TRUE(ProgramSwap::replace(program + u'/', incoming, &reason)) << reason.toStdString();
    EXPECT_EQ(read(program + QStringLiteral("/tallicor")), "new program");
    EXPECT_EQ(read(program + QStringLiteral("/user/Tallicor.mdb")), "the household's data");
    EXPECT_EQ(read(ProgramSwap::previousFolderOf(program) + QStringLiteral("/tallicor")), "old program");
    EXPECT_FALSE(QFileInfo::exists(ProgramSwap::previousFolderOf(program) + QStringLiteral("/user")));
    EXPECT_FALSE(QFileInfo::exists(incoming));
}

TEST_F(ProgramSwapTest, ReplacesAnEarlierPreviousVersion)
{
    write(ProgramSwap::previousFolderOf(program) + QStringLiteral("/tallicor"), "older program");
    QString reason;
    ASSERT_TRUE(ProgramSwap::replace(program, incoming, &reason)) << reason.toStdString();
    EXPECT_EQ(read(ProgramSwap::previousFolderOf(program) + QStringLiteral("/tallicor")), "old program");
}

// The links the installation made for itself (the engine's plugins of the system) come along;
// a name the release brings itself is left as the release has it.
TEST_F(ProgramSwapTest, MakesTheInstallationsLinksAgainInTheNewProgram)
{
    QDir().mkpath(program + QStringLiteral("/firebird"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/lib"), program + QStringLiteral("/firebird/plugins")));
    ASSERT_TRUE(QFile::link(QStringLiteral("tallicor"), program + QStringLiteral("/alias")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc"), program + QStringLiteral("/user/shared")));
    write(incoming + QStringLiteral("/alias"), "a real file of the release");

    QString reason;
    ASSERT_TRUE(ProgramSwap::copyLinks(program, incoming, &reason)) << reason.toStdString();
    EXPECT_EQ(QFileInfo(incoming + QStringLiteral("/firebird/plugins")).symLinkTarget(), QStringLiteral("/usr/lib"));
    EXPECT_FALSE(QFileInfo(incoming + QStringLiteral("/alias")).isSymLink());
    EXPECT_EQ(read(incoming + QStringLiteral("/alias")), "a real file of the release");
    EXPECT_FALSE(QFileInfo::exists(incoming + QStringLiteral("/user"))) << "the data folder moves, it is not copied";
}

// Each refusal leaves the old program and its data untouched.
TEST_F(ProgramSwapTest, RefusesAndKeepsEverythingInPlace)
{
    const struct
    {
        const char* name;
        std::function<void()> arrange;
        QString newFolder;
    } cases[] = {
        {"new program brings its own data folder",
         [&] { write(incoming + QStringLiteral("/user/Tallicor.mdb"), "shipped data"); }, incoming},
        {"new folder missing", [] {}, dir.file(QStringLiteral("nowhere"))},
    };
    for (const auto& c : cases) {
        c.arrange();
        QString reason;
        EXPECT_FALSE(ProgramSwap::replace(program, c.newFolder, &reason)) << c.name;
        EXPECT_FALSE(reason.isEmpty()) << c.name;
        EXPECT_EQ(read(program + QStringLiteral("/tallicor")), "old program") << c.name;
        EXPECT_EQ(read(program + QStringLiteral("/user/Tallicor.mdb")), "the household's data") << c.name;
    }
}

// The restart after an install: the program named is started, with its arguments as given (no
// shell reads them), once the process that asked has ended.
TEST(ProgramRestartTest, StartsTheProgramWhenTheProcessEnds)
{
    TempDir dir;
    const QString marker = dir.file(QStringLiteral("started; rm -rf ~ $(x)"));
    QProcess probe;
    probe.start(QStringLiteral(UPDATE_RESTART_PROBE), {QStringLiteral("/usr/bin/touch"), marker});
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.exitCode(), 0);
    for (int i = 0; i < 500 && !QFileInfo::exists(marker); ++i)
        QThread::msleep(10);
    EXPECT_TRUE(QFileInfo::exists(marker));
}

} // namespace
