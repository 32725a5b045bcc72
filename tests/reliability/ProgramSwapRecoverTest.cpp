// The user's folder left in an unpacked release by a swap cut short goes back to the program
// folder, and is never lost to the next update's clean-up of that release.
#include "NamedCase.h"
#include "TempDir.h"
#include "update/ProgramSwap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// One recovery layout: where a user folder exists before recover runs, and what recover must
// report.
struct RecoverCase : NamedCase
{
    bool userInProgram;     // the program folder has a "user" folder
    bool userInIncoming;    // the unpacked release has one
    bool incomingIsLink;    // ... as a symbolic link (never followed)
    // Whether recover lists "user" among the names it moved back.
    bool movedBack;
    // Whether recover fills in a reason.
    bool reasonGiven;
};

class ProgramSwapRecover : public ::testing::TestWithParam<RecoverCase>
{
};

// Parent folders are made first, so nested paths such as user/Tallicor.mdb can be written in one
// call.
void write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// A missing file reads as empty, so a content check fails instead of stopping the test.
QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_P(ProgramSwapRecover, MovesTheUserFolderBackOnlyWhenItIsMissing)
{
    const RecoverCase& c = GetParam();
    TempDir temp;
    const QString program = temp.file("tallicor");
    const QString incoming = ProgramSwap::incomingFolderOf(program);
    write(program + "/tallicor", "program");
    write(incoming + "/tallicor", "new program");
    if (c.userInProgram)
        write(program + "/user/Tallicor.mdb", "current data");
    // The link's target holds a Tallicor.mdb, so following the link would produce
    // program/user/Tallicor.mdb, which the last check rules out.
    if (c.incomingIsLink) {
        write(temp.file("elsewhere/Tallicor.mdb"), "elsewhere");
        ASSERT_TRUE(QFile::link(temp.file("elsewhere"), incoming + "/user"));
    } else if (c.userInIncoming) {
        write(incoming + "/user/Tallicor.mdb", "carried data");
    }

    QString reason;
    // recover gets the program folder with a trailing slash and returns the names it moved back.
    const QStringList recovered = ProgramSwap::recover(program + u'/', &reason);
    EXPECT_EQ(recovered.contains("user"), c.movedBack);
    EXPECT_EQ(!reason.isEmpty(), c.reasonGiven) << reason.toStdString();
    if (c.movedBack) {
        EXPECT_EQ(read(program + "/user/Tallicor.mdb"), "carried data");
        EXPECT_FALSE(QFileInfo::exists(incoming + "/user"));
    }
    if (c.userInProgram) {
        EXPECT_EQ(read(program + "/user/Tallicor.mdb"), "current data");
    }
    // With a user folder in both places, neither is replaced, and the matching case expects a
    // reason.
    if (c.userInProgram && c.userInIncoming) {
        EXPECT_EQ(read(incoming + "/user/Tallicor.mdb"), "carried data") << "neither copy is dropped";
    }
    if (c.incomingIsLink) {
        EXPECT_FALSE(QFileInfo::exists(program + "/user")) << "a link in the release is not taken for the user's folder";
    }
}

// Fields after the name: userInProgram, userInIncoming, incomingIsLink, movedBack, reasonGiven;
// CarriedFolderGoesBack has a user folder only in the release, so it moves back without a reason.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramSwapRecover,
    ::testing::Values(RecoverCase{{"CarriedFolderGoesBack"}, false, true, false, true, false},
                      RecoverCase{{"NothingLeftBehind"}, true, false, false, false, false},
                      RecoverCase{{"BothKeptAndTheUpdateStops"}, true, true, false, false, true},
                      RecoverCase{{"NoUserFolderAnywhere"}, false, false, false, false, false},
                      RecoverCase{{"ALinkIsNotFollowed"}, false, false, true, false, false}),
    CaseName());

} // namespace
