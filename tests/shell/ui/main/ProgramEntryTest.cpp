/*
 * Checks how start options are read from the command line and how the data folder is locked. parse
 * returns an empty optional and fills the error text when it refuses the arguments. acquire
 * reports Locked, HeldByOther or NoFolder, and message turns a result into text for the user. A
 * lock is held for as long as its holder object lives.
 */
#include "TempDir.h"

#include "shell/ui/main/DataFolderLock.h"
#include "shell/ui/main/StartOptions.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(StartOptions, ScreenshotAndSectionAreReadAndCheckedAgainstTheSections)
{
    QString error;
    // The first argument is the program name, as in argv.
    auto options = StartOptions::parse({"tallicor", "--screenshot", "/tmp/a.png", "--section", "16"}, &error);
    ASSERT_TRUE(options.has_value()) << error.toStdString();
    EXPECT_EQ(options->screenshotFile, QStringLiteral("/tmp/a.png"));
    EXPECT_EQ(options->section, 16);

    options = StartOptions::parse({"tallicor"}, &error);
    ASSERT_TRUE(options.has_value());
    EXPECT_TRUE(options->screenshotFile.isEmpty());
    // 0 means no section was asked for.
    EXPECT_EQ(options->section, 0);

    // Refused in turn: a section id outside the catalog, a non-numeric id, an option with no
    // value, an unknown option and a stray argument.
    const QList<QStringList> refused = {
        {"tallicor", "--section", "42"},
        {"tallicor", "--section", "eight"},
        {"tallicor", "--screenshot"},
        {"tallicor", "--colour", "red"},
        {"tallicor", "stray"},
    };
    for (const QStringList& arguments : refused) {
        // Cleared first, so each case has to produce its own error text.
        error.clear();
        EXPECT_FALSE(StartOptions::parse(arguments, &error).has_value()) << arguments.join(' ').toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(DataFolderLock, ASecondHolderIsToldTheFolderIsInUse)
{
    TempDir temp;
    DataFolderLock first(temp.path());
    EXPECT_EQ(first.acquire(), DataFolderLock::Result::Locked);

    // A second lock object in the same process is refused while the first one still holds the
    // folder.
    DataFolderLock second(temp.path());
    const DataFolderLock::Result result = second.acquire();
    EXPECT_EQ(result, DataFolderLock::Result::HeldByOther);
    // The folder is shown with the platform's own separators.
    EXPECT_TRUE(second.message(result).contains(QDir::toNativeSeparators(temp.path())));
    EXPECT_TRUE(second.message(result).contains(QStringLiteral("already running")));

    // A folder that does not exist reports NoFolder.
    DataFolderLock missing(temp.file(QStringLiteral("nowhere")));
    EXPECT_EQ(missing.acquire(), DataFolderLock::Result::NoFolder);
    EXPECT_FALSE(QDir(temp.file(QStringLiteral("nowhere"))).exists()) << "a missing folder is not created";
}

TEST(DataFolderLock, IsFreeAgainOnceTheHolderEnds)
{
    TempDir temp;
    {
        // The inner scope ends the first holder, so its destruction is what frees the folder for
        // the next acquire.
        DataFolderLock first(temp.path());
        ASSERT_EQ(first.acquire(), DataFolderLock::Result::Locked);
    }
    DataFolderLock next(temp.path());
    EXPECT_EQ(next.acquire(), DataFolderLock::Result::Locked);
}
