// The shared-folder client's information file: only an absolute folder of the file system is ever
// taken as the shared folder; every other file reads as none.
#include "TempDir.h"
#include "shell/DropboxLocation.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(DropboxInfo, OnlyAnAbsoluteFolderOfTheFileSystemIsTaken)
{
    struct Case
    {
        const char* what;
        QByteArray json;
        QString path;
    };
    const Case cases[] = {
        {"absolute", R"({"personal": {"path": "/home/ann/Dropbox", "host": 7}})", QStringLiteral("/home/ann/Dropbox")},
        {"relative", R"({"personal": {"path": "relative/Dropbox"}})", QString()},
        {"a resource name (found by fuzzing)", R"({"personal": {"path":":hb"}})", QString()},
        {"a resource path", R"({"personal": {"path":":/Dropbox"}})", QString()},
        {"not an object", R"({"personal": "/home/ann"})", QString()},
        {"broken", R"({"personal": {"path": "/home)", QString()},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = dir.file("info.json");
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.json);
        out.close();
        EXPECT_EQ(DropboxLocation::readInfo(file).path, c.path);
    }
}

} // namespace
