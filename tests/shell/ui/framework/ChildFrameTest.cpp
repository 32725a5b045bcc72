// The common steps of section activation and deactivation, the strips and the calculator.
#include "TempDir.h"
#include "UiTestSupport.h"
#include "shell/Settings.h"
#include "shell/ui/framework/ChildFrame.h"
#include "shell/ui/framework/DesktopCalculator.h"
#include "shell/ui/framework/FrameworkHooks.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class ChildFrameTest : public ::testing::Test
{
protected:
    // SetUp copies the whole Settings singleton and TearDown assigns it back, so the rounding
    // settings, initFrame and checkUpdatesCount changed by a test do not reach the next one.
    void SetUp() override { saved = Settings::instance(); }
    void TearDown() override
    {
        Settings::instance() = saved;
        // The hooks are globals shared by every frame, so they are cleared after each test.
        // Resetting updateCheckStarted lets each test start with no update check counted as
        // already run.
        FrameworkHooks::refreshCategoryListsIfPending = nullptr;
        FrameworkHooks::startAutomaticUpdateCheck = nullptr;
        FrameworkHooks::updateCheckStarted = false;
    }

    Settings saved;
    // Constructing the host registers it as the ShellHost instance for the whole test, so status
    // panels, captions and menu calls made by frames land in its fields.
    RecordingShellHost host;
};

TEST_F(ChildFrameTest, ActivationShowsRoundingBySectionsOwnSetting)
{
    // One row of the rounding table: a frame id, a pointer to the one rounding member to switch
    // on, and whether panel 0 should then read "Rounding: ON".
    struct Case
    {
        int frameId;
        int Settings::*setting; // the one switched on; every other rounding setting is 0
        bool shown;
    };
    // Each section follows only its own setting. Frame 15 shows rounding for roundAmountsMortgage
    // but not for the general roundAmounts. Frames 8 and 19 go by roundAmounts alone.
    const Case cases[] = {
        {15, &Settings::roundAmountsMortgage, true}, {15, &Settings::roundAmounts, false},
        {16, &Settings::roundAmountsNet, true},      {16, &Settings::roundAmounts, false},
        {17, &Settings::roundAmountsSavings, true},  {18, &Settings::roundAmountsSavings, true},
        {18, &Settings::roundAmounts, false},        {8, &Settings::roundAmounts, true},
        {8, &Settings::roundAmountsSavings, false},  {19, &Settings::roundAmounts, true},
    };
    for (const Case& c : cases) {
        Settings& s = Settings::instance();
        // All four settings are zeroed first, so the pointer-to-member assignment below leaves
        // exactly one of them nonzero.
        s.roundAmounts = s.roundAmountsMortgage = s.roundAmountsNet = s.roundAmountsSavings = 0;
        s.*(c.setting) = 2;
        TChildFrame frame(c.frameId);
        // Panels 1 and 2 are seeded with a value so the checks below prove that activation empties
        // them.
        host.status[1] = host.status[2] = QStringLiteral("old");
        frame.activate();
        EXPECT_EQ(host.status[0], c.shown ? QStringLiteral("Rounding: ON") : QString()) << c.frameId;
        EXPECT_TRUE(host.status[1].isEmpty());
        EXPECT_TRUE(host.status[2].isEmpty());
        // Activation also records the frame id as Settings::initFrame and asks the host for that
        // frame's caption.
        EXPECT_EQ(s.initFrame, c.frameId);
        EXPECT_EQ(host.captions.last(), c.frameId);
    }
}

TEST_F(ChildFrameTest, ActivationRunsTheCategoryRefreshHook)
{
    int refreshes = 0;
    FrameworkHooks::refreshCategoryListsIfPending = [&] { ++refreshes; };
    TChildFrame frame(13);
    frame.activate();
    frame.activate();
    // The hook runs on every activation, not once per frame: two activations give two calls.
    EXPECT_EQ(refreshes, 2);
}

TEST_F(ChildFrameTest, NinthStartStartsTheUpdateCheckOncePerRun)
{
    int checks = 0;
    FrameworkHooks::startAutomaticUpdateCheck = [&] { ++checks; };
    Settings& s = Settings::instance();
    TChildFrame frame(8);

    // Below nine the counter is left untouched and no check starts. At nine the check starts and
    // the counter resets to 0.
    s.checkUpdatesCount = 8;
    frame.activate();
    EXPECT_EQ(checks, 0);
    EXPECT_EQ(s.checkUpdatesCount, 8);

    s.checkUpdatesCount = 9;
    frame.activate();
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(s.checkUpdatesCount, 0);

    s.checkUpdatesCount = 9; // a check already ran in this run
    frame.activate();
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(s.checkUpdatesCount, 9);
}

TEST_F(ChildFrameTest, DeactivationClearsSectionPanelsButNotRounding)
{
    // Deactivation empties the section panels 1 and 2 but keeps the rounding text in panel 0.
    TChildFrame frame(8);
    host.status[0] = QStringLiteral("Rounding: ON");
    host.status[1] = QStringLiteral("Count: 5");
    host.status[2] = QStringLiteral("Selection Sum = 4");
    frame.deactivate();
    EXPECT_EQ(host.status[0], QStringLiteral("Rounding: ON"));
    EXPECT_TRUE(host.status[1].isEmpty());
    EXPECT_TRUE(host.status[2].isEmpty());
}

TEST_F(ChildFrameTest, SectionButtonsComeBeforeExportAndCalculator)
{
    TChildFrame frame(8);
    QAction add(QStringLiteral("Add Transaction"));
    QToolButton* command = frame.addCommandButton(&add);
    frame.resize(800, 500);
    frame.show();
    // The frame must be shown and exposed so the layout has run and the geometry below is real.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));

    EXPECT_EQ(frame.topStrip()->height(), 42);
    EXPECT_EQ(frame.bottomStrip()->height(), 41);
    EXPECT_EQ(frame.excelButton()->size(), QSize(39, 40));
    EXPECT_EQ(frame.excelButton()->toolTip(), QStringLiteral("Export to Excel"));
    EXPECT_EQ(frame.calcButton()->toolTip(), QStringLiteral("Open Calculator"));
    // Left to right the order is section command, Excel export, calculator. Top to bottom it is
    // top strip, body, bottom strip.
    EXPECT_LT(command->x(), frame.excelButton()->x());
    EXPECT_LT(frame.excelButton()->x(), frame.calcButton()->x());
    EXPECT_LT(frame.topStrip()->y(), frame.body()->y());
    EXPECT_LT(frame.body()->y(), frame.bottomStrip()->y());
}

TEST_F(ChildFrameTest, HideSectionMenusGoesToTheMainWindow)
{
    HideSectionMenus();
    EXPECT_EQ(host.hideMenusCalls, 1);
}

class DesktopCalculatorTest : public ::testing::Test
{
protected:
    // The program list is shared state, so the defaults are put back after each test that replaced
    // them.
    void TearDown() override { DesktopCalculator::setPrograms(DesktopCalculator::defaultPrograms()); }

    // An executable that writes a marker file when run.
    QString makeProgram(const QString& name)
    {
        const QString path = dir.file(name);
        QFile script(path);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        // The script writes "started" into the marker file in the temp directory. The single
        // quotes keep the path one shell word.
        script.write(QStringLiteral("#!/bin/sh\necho started > '%1'\n").arg(dir.file(QStringLiteral("marker"))).toUtf8());
        script.close();
        // Owner execute permission is what lets the calculator lookup and start treat the script
        // as a runnable program.
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    TempDir dir;
};

TEST_F(DesktopCalculatorTest, TheFirstInstalledProgramOfTheListIsStarted)
{
    const QString program = makeProgram(QStringLiteral("fake-calculator"));
    // The first name does not exist, so the lookup skips it and returns the second entry, the full
    // path of the script.
    DesktopCalculator::setPrograms({QStringLiteral("no-such-calculator-program"), program});
    EXPECT_EQ(DesktopCalculator::findProgram(DesktopCalculator::programs()), program);

    QString error;
    ASSERT_TRUE(DesktopCalculator::start(&error)) << error.toStdString();
    const QString marker = dir.file(QStringLiteral("marker"));
    // The marker is polled every 20 ms for up to 30 s, because the started program writes it at
    // its own pace.
    QDeadlineTimer deadline(30000);
    while (!QFileInfo::exists(marker) && !deadline.hasExpired())
        QTest::qWait(20);
    EXPECT_TRUE(QFileInfo::exists(marker));
}

TEST_F(DesktopCalculatorTest, NoInstalledCalculatorGivesAClearMessage)
{
    DesktopCalculator::setPrograms({QStringLiteral("no-such-calculator-a"), QStringLiteral("no-such-calculator-b")});
    QString error;
    EXPECT_FALSE(DesktopCalculator::start(&error));
    // With no program found, start returns false and the error lists every searched name joined by
    // ", ".
    EXPECT_TRUE(error.contains(QStringLiteral("no-such-calculator-a, no-such-calculator-b"))) << error.toStdString();
}

TEST(DesktopCalculatorDefaults, TheUsualDesktopCalculatorsInOrder)
{
    // The default search order, checked name by name.
    EXPECT_EQ(DesktopCalculator::defaultPrograms(),
              (QStringList{QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("galculator"),
                           QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc")}));
}

} // namespace
