// The release archive reader: a good archive unpacks exactly, and anything that could write
// outside the new program folder (or is not a plain file or folder) refuses the whole archive
// before a single file is written.
#include "NamedCase.h"
#include "TarWriter.h"
#include "TempDir.h"
#include "update/ReleaseArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A missing file reads as empty, so an expectation of real content fails instead of crashing.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ReleaseArchiveTest, UnpacksFilesFoldersAndTheExecutableBit)
{
    TarWriter tar;
    // A "./" folder entry and "./" prefixes must be accepted, so "./tallicor" lands at
    // target/tallicor.
    tar.addFolder(QStringLiteral("./"));
    tar.addFile(QStringLiteral("./tallicor"), QByteArray("#!program"), true);
    tar.addFolder(QStringLiteral("help"));
    tar.addFile(QStringLiteral("help/index.html"), QByteArray("<p>help</p>"));
    // No folder entry exists for firebird/intl, so unpack has to create the parent folders itself.
    // The 700 bytes span two 512-byte data blocks.
    tar.addFile(QStringLiteral("firebird/intl/fbintl.conf"), QByteArray(700, 'c')); // folder only implied
    // A path of 2+60+1+60+2 = 125 characters, longer than the 100-character name field of a basic
    // tar header.
    const QString deep = QStringLiteral("a/") + QString(60, u'b') + QStringLiteral("/") + QString(60, u'c') + QStringLiteral("/f");
    tar.addFile(deep, QByteArray("long name"));
    // A zero-length entry must still appear as a file.
    tar.addFile(QStringLiteral("empty"), QByteArray());

    TempDir dir;
    const QString target = dir.file(QStringLiteral("new"));
    QString reason;
    // The target folder does not exist yet, which unpack requires (see
    // NeverUnpacksOverAnExistingFolder).
    ASSERT_TRUE(ReleaseArchive::unpack(tar.finish(), target, &reason)) << reason.toStdString();
    EXPECT_EQ(readFile(target + QStringLiteral("/tallicor")), QByteArray("#!program"));
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/tallicor")).isExecutable());
    EXPECT_EQ(readFile(target + QStringLiteral("/help/index.html")), QByteArray("<p>help</p>"));
    EXPECT_FALSE(QFileInfo(target + QStringLiteral("/help/index.html")).isExecutable());
    EXPECT_EQ(readFile(target + QStringLiteral("/firebird/intl/fbintl.conf")), QByteArray(700, 'c'));
    EXPECT_EQ(readFile(target + u'/' + deep), QByteArray("long name"));
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/empty")).isFile());
}

// What the system's tar writes in the POSIX format is what a release is packed with.
TEST(ReleaseArchiveTest, ReadsWhatTheSystemsTarWrites)
{
    TempDir dir;
    const QString target = dir.file(QStringLiteral("new"));
    QString reason;
    // UPDATE_TEST_DATA is a folder given by the build, holding an archive packed by the system's
    // tar.
    ASSERT_TRUE(ReleaseArchive::unpack(readFile(QStringLiteral(UPDATE_TEST_DATA "/archive/release.tar")), target, &reason))
        << reason.toStdString();
    EXPECT_EQ(readFile(target + QStringLiteral("/tallicor")), QByteArray("#!/bin/sh\n"));
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/tallicor")).isExecutable());
    EXPECT_EQ(readFile(target + QStringLiteral("/help/index.html")), QByteArray("<p>help</p>\n"));
}

struct RefusedCase : NamedCase
{
    // Builds the archive bytes when the test runs.
    std::function<QByteArray()> make;
};

class RefusedArchive : public ::testing::TestWithParam<RefusedCase>
{
};

TEST_P(RefusedArchive, WritesNothing)
{
    TempDir dir;
    const QString target = dir.file(QStringLiteral("new"));
    QString reason;
    // A refused archive must leave no target folder and nothing else in the temporary folder, such
    // as a half-written folder under another name.
    EXPECT_FALSE(ReleaseArchive::unpack(GetParam().make(), target, &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

// A good first file, then the entry under test: the good file must not be written either.
QByteArray withGoodFirst(const std::function<void(TarWriter&)>& add)
{
    // This valid executable comes first, so any unpacker that wrote entries as it went would leave
    // it behind.
    TarWriter tar;
    tar.addFile(QStringLiteral("tallicor"), QByteArray("#!program"), true);
    add(tar);
    return tar.finish();
}

QByteArray good()
{
    // The good file alone, a valid archive that the cut-short and checksum cases damage.
    return withGoodFirst([](TarWriter&) {});
}

// The type flags are the standard tar ones: '1' hard link, '2' symbolic link, '3' and '4' devices,
// '6' FIFO, 'L' long name, 'x' extended header. NameTwice repeats "tallicor" once "./" is
// stripped. In good(), a 512-byte header and one 512-byte data block come before the end blocks.
// So left(1024) keeps both but no end blocks, left(700) cuts into the data, and byte 10 lies in
// the header's name field, so changing it no longer matches the stored checksum.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedArchive,
    ::testing::Values(
        RefusedCase{{"SymbolicLink"}, [] { return withGoodFirst([](TarWriter& t) { t.addEntry("lib", '2', {}, 0777, "/usr/lib"); }); }},
        RefusedCase{{"SymbolicLinkInside"}, [] { return withGoodFirst([](TarWriter& t) { t.addEntry("alias", '2', {}, 0777, "tallicor"); }); }},
        RefusedCase{{"HardLink"}, [] { return withGoodFirst([](TarWriter& t) { t.addEntry("passwd", '1', {}, 0644, "/etc/passwd"); }); }},
        RefusedCase{{"CharacterDevice"}, [] { return withGoodFirst([](TarWriter& t) { t.addEntry("null", '3', {}, 0666); }); }},
        RefusedCase{{"BlockDevice"}, [] { return withGoodFirst([](TarWriter& t) { t.addEntry("disk", '4', {}, 0660); }); }},
        RefusedCase{{"Fifo"}, [] { return withGoodFirst([](TarWriter& t) { t.addEntry("pipe", '6', {}, 0644); }); }},
        RefusedCase{{"GnuLongName"}, [] { return withGoodFirst([](TarWriter& t) { t.addEntry("././@LongLink", 'L', "x", 0644); }); }},
        RefusedCase{{"PaxHeader"}, [] { return withGoodFirst([](TarWriter& t) { t.addEntry("pax", 'x', "30 path=../../evil\n", 0644); }); }},
        RefusedCase{{"AbsolutePath"}, [] { return withGoodFirst([](TarWriter& t) { t.addFile("/tmp/evil", "x"); }); }},
        RefusedCase{{"ParentStep"}, [] { return withGoodFirst([](TarWriter& t) { t.addFile("../evil", "x"); }); }},
        RefusedCase{{"ParentStepInside"}, [] { return withGoodFirst([](TarWriter& t) { t.addFile("help/../../evil", "x"); }); }},
        RefusedCase{{"Backslash"}, [] { return withGoodFirst([](TarWriter& t) { t.addFile("..\\evil", "x"); }); }},
        RefusedCase{{"NameTwice"}, [] { return withGoodFirst([](TarWriter& t) { t.addFile("./tallicor", "other"); }); }},
        RefusedCase{{"FileInsideFile"}, [] { return withGoodFirst([](TarWriter& t) { t.addFile("tallicor/x", "x"); }); }},
        RefusedCase{{"FolderOverFile"}, [] { return withGoodFirst([](TarWriter& t) { t.addFolder("tallicor"); }); }},
        RefusedCase{{"CutShort"}, [] { return good().left(700); }},
        RefusedCase{{"NoEndBlocks"}, [] { return good().left(1024); }},
        RefusedCase{{"DamagedChecksum"}, [] { QByteArray a = good(); a[10] = 'X'; return a; }},
        RefusedCase{{"NotATar"}, [] { return QByteArray(2048, 'x'); }},
        RefusedCase{{"Empty"}, [] { return QByteArray(); }}),
    CaseName());

// Even an empty existing folder is refused, so unpack only ever writes into a folder it created.
TEST(ReleaseArchiveTest, NeverUnpacksOverAnExistingFolder)
{
    TempDir dir;
    QDir().mkpath(dir.file(QStringLiteral("new")));
    QString reason;
    EXPECT_FALSE(ReleaseArchive::unpack(good(), dir.file(QStringLiteral("new")), &reason));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("new/tallicor"))));
}

} // namespace
