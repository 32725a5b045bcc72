// The program as its entry puts it together: the sections, the main window's hooks, the data
// module and its screen hooks, on a fresh copy of the shipped database.
#include "ProgramRunFixture.h"

#include "shell/IniFile.h"
#include "shell/ui/framework/Messages.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "shell/ui/main/DataFolderLock.h"
#include "shell/ui/main/ProgramStart.h"
#include "shell/ui/main/RunCleanup.h"
#include "store/DataModule.h"
#include "store/db/Database.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QTest>

namespace {

class ProgramWiringTest : public ProgramRunTest
{
protected:
    // Finds the register grid by object name under the main form. The result is null if that
    // section was never built.
    TallicorGrid* registerGrid() const { return form->findChild<TallicorGrid*>(QStringLiteral("grTrans")); }
};

TEST_F(ProgramWiringTest, ColumnWidthsOfTheRegisterSurviveARestart)
{
    start(FrameId::Transactions);
    TallicorGrid* grid = registerGrid();
    ASSERT_NE(grid, nullptr);
    const int column = grid->columnOfField(QStringLiteral("TRDATE"));
    ASSERT_GE(column, 0);
    // Adding 57 makes the chosen width differ from the default, so a restored value can be told
    // apart from a fresh one.
    const int chosen = grid->columnWidth(column) + 57;
    grid->setColumnWidth(column, chosen);
    // Closing the program writes the widths to the settings file.
    stop();

    IniFile saved;
    ASSERT_TRUE(saved.load(paths.settingsFile));
    // The width is stored under the GridTransactions group, keyed as grid name and field.
    EXPECT_TRUE(saved.hasKey(QStringLiteral("GridTransactions"), QStringLiteral("grTrans.TRDATE")));

    // Started with no section, so the section shown comes from the saved settings.
    start();
    ASSERT_EQ(form->activeFrame().id, FrameId::Transactions) << "the program reopens on the register";
    grid = registerGrid();
    EXPECT_EQ(grid->columnWidth(grid->columnOfField(QStringLiteral("TRDATE"))), chosen);
}

TEST_F(ProgramWiringTest, GridsTakeTheBackgroundColourOfTheSettings)
{
    IniFile ini;
    // The stored number keeps red in its low byte and blue in its high byte, so the expected
    // QColor lists the same bytes in reverse order.
    ini.writeInteger(QStringLiteral("Interface"), QStringLiteral("Background Color"), 0x336699); // blue 0x33, red 0x99
    ASSERT_TRUE(ini.save(paths.settingsFile));
    start(FrameId::Transactions);
    // Both grids of the register section must take the colour.
    for (const char* name : {"grTrans", "grRecurTrans"}) {
        auto* grid = form->findChild<TallicorGrid*>(QString::fromLatin1(name));
        ASSERT_NE(grid, nullptr) << name;
        EXPECT_EQ(grid->palette().color(QPalette::Base), QColor(0x99, 0x66, 0x33)) << name;
    }
}

TEST_F(ProgramWiringTest, AFailingStartStepIsShownAndTheStartGoesOn)
{
    {
        // Replaces the procedure with one that always raises an exception carrying a message. The
        // scope detaches before the program opens the file.
        auto db = Database::attach(paths.databaseFile);
        db->executeImmediate(QStringLiteral(
            "CREATE OR ALTER PROCEDURE TR_BALANCES_BY_PN AS BEGIN "
            "EXCEPTION NODELETE_OTHER 'The period table is damaged.'; END"));
    }
    QString shown;
    // Answers the box that the failing step shows during the start.
    answerNextModal([&shown](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        ASSERT_NE(box, nullptr);
        shown = box->text();
        box->accept();
    });
    start();
    // The message names the failing procedure and carries the text it raised.
    EXPECT_TRUE(shown.contains(QStringLiteral("TR_BALANCES_BY_PN"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("The period table is damaged."))) << shown.toStdString();
    // Reaching section 13 shows the start went on past the failed step.
    EXPECT_EQ(form->activeFrame().id, 13) << "the start went on to the first section";
}

TEST_F(ProgramWiringTest, ADatabaseErrorWhileOpeningEndsTheRunThroughTheErrorBoxAndCleansUp)
{
    // A file the engine opens but that is not this program's database: its first query fails.
    QFile::remove(paths.databaseFile);
    // A new empty database: the engine opens it, but it lacks this program's tables.
    Database::create(paths.databaseFile);
    DataFolderLock lock(paths.dataFolder);
    ASSERT_EQ(lock.acquire(), DataFolderLock::Result::Locked);
    // Registered so that cleanup after a fatal error can release the lock.
    RunCleanup::instance().setLock(&lock);
    QList<int> ended;
    // Runs the fatal-error cleanup and then records the code, so the test can inspect what cleanup
    // leaves without ending the process.
    SetProcessExitFunction([&ended](int code) {
        RunCleanup::instance().afterFatalError();
        ended << code;
    });
    QString shown;
    answerNextModal([&shown](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        ASSERT_NE(box, nullptr);
        shown = box->text();
        box->accept();
    });

    ProgramStart::loadSettings(paths);
    Settings::instance().showTipOfTheDay = false;
    // An unusual width, so finding it in the file later proves this run's settings were written
    // during cleanup.
    Settings::instance().width = 1111;
    form = std::make_unique<TMainForm>(hooks);
    ASSERT_TRUE(form->formCreate());
    // formCreate has written the marker; checking for it here shows that cleanup is what later
    // removes it.
    ASSERT_TRUE(QFileInfo::exists(paths.runningMarkerFile));
    module = std::make_unique<Tdm>();
    wireScreensToDataModule(*module);
    // Returns false once the error has ended the run.
    EXPECT_FALSE(ProgramStart::openDataModule(*module, paths.databaseFile));

    EXPECT_TRUE(shown.contains(QStringLiteral("unknown"), Qt::CaseInsensitive)) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("The program will exit."))) << shown.toStdString();
    EXPECT_EQ(ended, QList<int>{0});
    EXPECT_FALSE(QFileInfo::exists(paths.runningMarkerFile)) << "this run's marker is removed";
    IniFile saved;
    ASSERT_TRUE(saved.load(paths.settingsFile)) << "the run's settings are saved";
    EXPECT_EQ(saved.readInteger(QStringLiteral("General"), QStringLiteral("Width"), 0), 1111);
    DataFolderLock next(paths.dataFolder);
    // The lock was released by cleanup, not by the end of the test.
    EXPECT_EQ(next.acquire(), DataFolderLock::Result::Locked) << "the folder is free for the next start";
    form.reset();
}

TEST_F(ProgramWiringTest, TheDataModulesEventPumpStartsNoTimerInsideAPost)
{
    module = std::make_unique<Tdm>();
    wireScreensToDataModule(*module);
    // A zero-interval timer is due at every turn of the loop, so any event processing would fire
    // it.
    QTimer recalculation;
    recalculation.setInterval(0);
    int ticks = 0;
    bool tickedInsidePump = false;
    QObject::connect(&recalculation, &QTimer::timeout, &recalculation, [&] {
        ++ticks;
        // Notes whether a tick ever ran while ProcessState reported being inside the pump.
        tickedInsidePump = tickedInsidePump || ProcessState::instance().insideEventPump();
    });
    recalculation.start();
    QTest::qWait(5); // the timer is due at every turn of the loop from now on
    ASSERT_GT(ticks, 0);

    const int ticksBefore = ticks;
    // The data module's pump hook processes events while a row is posted, but it must leave timers
    // alone.
    module->hooks().pump();
    EXPECT_EQ(ticks, ticksBefore) << "no timer ran inside the post";
    EXPECT_FALSE(tickedInsidePump);
    // The flag is cleared again once the pump returns.
    EXPECT_FALSE(ProcessState::instance().insideEventPump());
    QTest::qWait(5);
    EXPECT_GT(ticks, ticksBefore) << "the timer runs again once the post is over";
}

TEST_F(ProgramWiringTest, AnUnreadableSettingsFileIsKeptAsideAndTheRunsSettingsAreSaved)
{
    {
        QFile file(paths.settingsFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A section header followed by 9 MiB of semicolons, which the settings loader refuses.
        file.write(QByteArray("[General]\r\n") + QByteArray(9 * 1024 * 1024, ';'));
    }
    QString shown;
    answerNextModal([&shown](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        ASSERT_NE(box, nullptr);
        shown = box->text();
        box->accept();
    });
    start();
    // The unreadable file is renamed into the data folder, and the box names both the old and the
    // new path.
    const QString keptAs = paths.dataFolder + QStringLiteral("Tallicor (set aside 2024-05-15).ini");
    EXPECT_TRUE(shown.contains(paths.settingsFile)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(keptAs)) << shown.toStdString();
    // Being over 9 MiB shows the file was moved intact, not rewritten.
    EXPECT_GT(QFileInfo(keptAs).size(), 9 * 1024 * 1024) << "the user's file is kept as it was";

    // Switching to Accounts sets section 7. Finding 7 in the saved file shows this run wrote a new
    // settings file in place of the refused one.
    form->actions()[MainAction::Accounts]->trigger();
    stop();
    IniFile saved;
    ASSERT_TRUE(saved.load(paths.settingsFile));
    EXPECT_EQ(saved.readInteger(QStringLiteral("General"), QStringLiteral("Init Frame"), 0), 7);
}

} // namespace
