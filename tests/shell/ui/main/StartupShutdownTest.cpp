/*
 * Checks how TMainForm starts and closes, with the fixture's hooks recording each step. formCreate
 * checks that the database file exists and asks for a password when encryption is on. It then
 * writes the running marker, running the conflict scan only when no marker was already there.
 * close asks the exit question, saves the settings, then the grid layouts, then runs sync, rest
 * and the shared-folder copy, and removes the marker last. Failures in these steps are shown in a
 * box and the run goes on where it can. The fixture supplies fatalMessages, exitCodes, questions
 * and answerYes.
 */
#include "MainWindowTestSupport.h"
#include "TestDatabase.h"

#include "shell/FiscalYear.h"
#include "shell/IniFile.h"
#include "shell/ParamList.h"
#include "shell/ui/framework/Messages.h"
#include "shell/ui/main/ProgramStart.h"
#include "store/DataModule.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QMessageBox>
#include <stdexcept>

TEST_F(MainWindowTest, MissingDatabaseStopsTheStartWithTheLocationAndTouchesNothing)
{
    // The encrypted database has its own file, so the location line changes with this switch.
    for (const bool encrypted : {false, true}) {
        fatalMessages.clear();
        Settings::instance().useEncryption = encrypted;
        form = std::make_unique<TMainForm>(hooks);
        EXPECT_FALSE(form->formCreate());

        ASSERT_EQ(fatalMessages.size(), 1);
        // The message lines are joined with CRLF, giving five lines in all.
        const QStringList lines = fatalMessages.first().split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 5) << fatalMessages.first().toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("Database file not found."));
        EXPECT_EQ(lines[1], QStringLiteral("If you are using Dropbox - make sure Dropbox has finished its synchronization."));
        EXPECT_EQ(lines[2], QStringLiteral("Dropbox deletes files before downloading new versions."));
        // Only checks that a contact line is present, not its wording.
        EXPECT_TRUE(lines[3].contains(QStringLiteral("support@"))) << lines[3].toStdString();
        const QString location = encrypted ? paths.encryptedDatabaseFile : paths.databaseFile;
        EXPECT_EQ(lines[4], QStringLiteral("Database file location: ") + location);

        // A failed check leaves no marker and no frames, and startingUp is cleared.
        EXPECT_FALSE(QFileInfo::exists(paths.runningMarkerFile));
        EXPECT_TRUE(form->frameCreationOrder().isEmpty());
        EXPECT_FALSE(ProcessState::instance().startingUp);
    }
}

TEST_F(MainWindowTest, CancelledPasswordEndsTheStartSilentlyBeforeTheMarker)
{
    placeDatabaseFile();
    Settings::instance().useEncryption = true;
    int asked = 0;
    // Returning false stands for the user cancelling the password prompt.
    hooks.askPassword = [&asked] {
        ++asked;
        return false;
    };
    form = std::make_unique<TMainForm>(hooks);
    EXPECT_FALSE(form->formCreate());
    EXPECT_EQ(asked, 1);
    // Ends with code 0 and no fatal message, which is a silent end.
    EXPECT_EQ(exitCodes, QList<int>{0});
    EXPECT_TRUE(fatalMessages.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(paths.runningMarkerFile));
}

TEST_F(MainWindowTest, ConflictScanRunsOnlyWhenNoOtherRunIsMarked)
{
    placeDatabaseFile();
    for (const bool markerLeftBehind : {false, true}) {
        QFile::remove(paths.runningMarkerFile);
        // Any file at the marker path counts as a run left behind; an empty one is enough.
        if (markerLeftBehind) {
            QFile marker(paths.runningMarkerFile);
            ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        }
        int scans = 0;
        hooks.conflictScan = [&scans] { ++scans; };
        form = std::make_unique<TMainForm>(hooks);
        ASSERT_TRUE(form->formCreate());
        // The scan runs only when no marker was left behind.
        EXPECT_EQ(scans, markerLeftBehind ? 0 : 1);
        // Either way, this run writes its own marker.
        EXPECT_TRUE(QFileInfo::exists(paths.runningMarkerFile));
        form.reset();
    }
}

TEST_F(MainWindowTest, ExitQuestionDecidesWhetherTheWindowCloses)
{
    placeDatabaseFile();
    Settings::instance().confirmExit = true;
    TMainForm& f = startForm();

    // The fixture's confirm hook gives this answer.
    answerYes = false;
    EXPECT_FALSE(f.close());
    EXPECT_EQ(questions, QStringList{QStringLiteral("Exit Program?")});
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(ProcessState::instance().closing);
    EXPECT_TRUE(QFileInfo::exists(paths.runningMarkerFile)) << "nothing of the shutdown ran";

    answerYes = true;
    EXPECT_TRUE(f.close());
    EXPECT_TRUE(ProcessState::instance().closing);
    // Only an accepted close runs the shutdown, which removes the marker.
    EXPECT_FALSE(QFileInfo::exists(paths.runningMarkerFile));
}

TEST_F(MainWindowTest, WithoutTheConfirmationSettingTheWindowClosesWithoutAsking)
{
    placeDatabaseFile();
    Settings::instance().confirmExit = false;
    TMainForm& f = startForm();
    EXPECT_TRUE(f.close());
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(MainWindowTest, ExitQuestionIsAYesNoBox)
{
    placeDatabaseFile();
    Settings::instance().confirmExit = true;
    hooks.confirm = {}; // the program's own message box
    TMainForm& f = startForm();
    QString asked;
    answerNextModal([&asked](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        ASSERT_NE(box, nullptr);
        asked = box->text();
        // Clicking No refuses the close.
        box->button(QMessageBox::No)->click();
    });
    EXPECT_FALSE(f.close());
    EXPECT_EQ(asked, QStringLiteral("Exit Program?"));
    // No dialog is still counted as open once the box has closed.
    EXPECT_FALSE(ProcessState::instance().dialogUp());
}

TEST_F(MainWindowTest, CloseSavesSizeSectionAndSettingsThenRemovesTheMarker)
{
    placeDatabaseFile();
    Settings::instance().width = 1100;
    Settings::instance().height = 700;
    QStringList steps;
    hooks.saveGridLayouts = [&steps, this](const QString& file) {
        steps << QStringLiteral("grids");
        // The settings file already exists when the grid layouts are saved, which proves the
        // settings were written first.
        EXPECT_TRUE(QFileInfo::exists(file)) << "the settings are written before the grid layouts";
        EXPECT_TRUE(QFileInfo::exists(paths.runningMarkerFile));
    };
    hooks.finishSynchronization = [&steps] { steps << QStringLiteral("sync"); };
    hooks.bringToRestState = [&steps] { steps << QStringLiteral("rest"); };
    hooks.copyToSharedFolder = [&steps, this] {
        steps << QStringLiteral("shared");
        // The marker still exists during the shared-folder copy, so it is removed after every
        // other step.
        EXPECT_TRUE(QFileInfo::exists(paths.runningMarkerFile)) << "the marker goes last";
    };
    TMainForm& f = startForm();
    // Switching to Statements, section 14, makes 14 the section saved for the next start.
    f.actions()[MainAction::Statements]->trigger();
    // The size saved is the window's size at the moment of closing.
    f.resize(1234, 777);
    ASSERT_TRUE(f.close());

    EXPECT_EQ(steps, (QStringList{"grids", "sync", "rest", "shared"}));
    // Only the section on show is deactivated when the window closes.
    EXPECT_EQ(frame(14)->deactivations, 1) << "the shown section saves its edits";
    EXPECT_FALSE(QFileInfo::exists(paths.runningMarkerFile));
    IniFile ini;
    ASSERT_TRUE(ini.load(paths.settingsFile));
    EXPECT_EQ(ini.readInteger(QStringLiteral("General"), QStringLiteral("Init Frame"), 0), 14);
    EXPECT_EQ(ini.readInteger(QStringLiteral("General"), QStringLiteral("Width"), 0), 1234);
    EXPECT_EQ(ini.readInteger(QStringLiteral("General"), QStringLiteral("Height"), 0), 777);
    // The default passed to readBool is true, so reading false proves false was written.
    EXPECT_FALSE(ini.readBool(QStringLiteral("General"), QStringLiteral("FullScreen"), true));
    EXPECT_FALSE(ProcessState::instance().dialogUp()) << "the closing message is gone";
}

namespace {

// The text of the next message box, answered with OK.
void recordNextBox(QString& text)
{
    answerNextModal([&text](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        ASSERT_NE(box, nullptr);
        text = box->text();
        box->accept();
    });
}

} // namespace

TEST_F(MainWindowTest, AFailureWhileSavingIsShownAndTheDataFolderStillReachesItsRestState)
{
    placeDatabaseFile();
    QStringList steps;
    // The first close step fails, and the steps after it are checked.
    hooks.saveGridLayouts = [](const QString&) { throw std::runtime_error("disk full"); };
    hooks.finishSynchronization = [&steps] { steps << QStringLiteral("sync"); };
    hooks.bringToRestState = [&steps] { steps << QStringLiteral("rest"); };
    hooks.copyToSharedFolder = [&steps] { steps << QStringLiteral("shared"); };
    TMainForm& f = startForm();
    QString shown;
    recordNextBox(shown);
    f.close();
    EXPECT_TRUE(shown.contains(QStringLiteral("disk full"))) << shown.toStdString();
    // The steps after the failure run; the shared-folder copy does not spread a run that failed.
    EXPECT_EQ(steps, (QStringList{"sync", "rest"}));
    EXPECT_TRUE(exitCodes.isEmpty()) << "the close ends normally, not cut short";
    // A marker left behind makes the next start skip the conflict scan, as the test above shows.
    EXPECT_TRUE(QFileInfo::exists(paths.runningMarkerFile)) << "an interrupted close leaves the marker";
    EXPECT_TRUE(QFileInfo::exists(paths.settingsFile)) << "what was written before the failure stays";
    EXPECT_FALSE(ProcessState::instance().dialogUp()) << "the closing message is gone";
}

TEST_F(MainWindowTest, ATerminationRequestClosesWithoutTheExitQuestion)
{
    placeDatabaseFile();
    Settings::instance().confirmExit = true;
    bool asked = false;
    // This hook would refuse the close if it were asked, so the test shows the question is not
    // asked.
    hooks.confirm = [&asked](const QString&) {
        asked = true;
        return false;
    };
    int rests = 0;
    hooks.bringToRestState = [&rests] { ++rests; };
    TMainForm& f = startForm();
    f.closeForEnd();
    // The second call must not run the close steps again.
    f.closeForEnd();
    EXPECT_FALSE(asked);
    EXPECT_EQ(rests, 1) << "the close steps run once";
    EXPECT_FALSE(QFileInfo::exists(paths.runningMarkerFile));
    // A later close is accepted straight away, with no steps run.
    EXPECT_TRUE(f.close()) << "a later close event is accepted without running the steps again";
    EXPECT_EQ(rests, 1);
}

TEST_F(MainWindowTest, SettingsThatCannotBeSavedAtCloseAreShownAndTheCloseGoesOn)
{
    placeDatabaseFile();
    bool restReached = false;
    hooks.bringToRestState = [&restReached] { restReached = true; };
    TMainForm& f = startForm();
    // Someone replaced the file with one the program cannot read while it ran.
    {
        QFile file(paths.settingsFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A header followed by 9 MiB of semicolons, the same content the start refuses.
        file.write(QByteArray("[General]\r\n") + QByteArray(9 * 1024 * 1024, ';'));
    }
    QString shown;
    recordNextBox(shown);
    // The close still succeeds even though the settings could not be saved.
    EXPECT_TRUE(f.close());
    EXPECT_TRUE(shown.contains(paths.settingsFile)) << shown.toStdString();
    EXPECT_TRUE(restReached);
    EXPECT_FALSE(QFileInfo::exists(paths.runningMarkerFile));
    EXPECT_TRUE(exitCodes.isEmpty());
}

TEST_F(MainWindowTest, AMarkerThatCannotBeWrittenIsShownAndTheStartGoesOn)
{
    placeDatabaseFile();
    // mkpath puts a folder where the marker file should go, so writing the marker fails.
    ASSERT_TRUE(QDir().mkpath(paths.runningMarkerFile)); // a folder in its place
    // The scan hook does nothing, so the only box shown is the one about the marker.
    hooks.conflictScan = [] {};
    QString shown;
    recordNextBox(shown);
    form = std::make_unique<TMainForm>(hooks);
    EXPECT_TRUE(form->formCreate());
    EXPECT_TRUE(shown.contains(paths.runningMarkerFile)) << shown.toStdString();
    // Frames were created, so the start went on after the box.
    EXPECT_FALSE(form->frameCreationOrder().isEmpty());
}

TEST_F(MainWindowTest, DatabasesMovedAsideAtStartAreNamedToTheUser)
{
    AppPaths moved = paths;
    moved.setAside = {programFolder + QStringLiteral("user/Tallicor (set aside 2024-05-15).mdb"),
                      programFolder + QStringLiteral("user/Demo (set aside 2024-05-15).mdb")};
    QString shown;
    recordNextBox(shown);
    // One box names every database moved aside.
    ProgramStart::reportSetAside(moved);
    for (const QString& path : moved.setAside)
        EXPECT_TRUE(shown.contains(path)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(paths.dataFolder)) << "and where the data in use is";
}

TEST_F(MainWindowTest, FullStartAndShutdownOnARealDatabase)
{
    TestDatabase::freshCopy(paths.dataFolder);
    ASSERT_FALSE(QFileInfo::exists(paths.settingsFile));
    // Loading with no settings file starts from the first-run values.
    Settings::instance().load(paths.settingsFile, true, paths);
    Settings::instance().fullScreen = false;
    Settings::instance().showTipOfTheDay = false;

    form = std::make_unique<TMainForm>(hooks);
    ASSERT_TRUE(form->formCreate());
    EXPECT_TRUE(QFileInfo::exists(paths.runningMarkerFile));
    // startingUp stays set after formCreate until the window is shown.
    EXPECT_TRUE(ProcessState::instance().startingUp) << "the splash is up";

    auto dataModule = std::make_unique<Tdm>();
    dataModule->open(paths.databaseFile);
    ASSERT_TRUE(dataModule->isOpen());
    ProcessState::instance().categoriesChanged = true; // TRUNCATECATEGORIES at close
    form->show();

    // Showing the window ends the start.
    EXPECT_FALSE(ProcessState::instance().startingUp);
    EXPECT_EQ(form->activeFrame().id, 13) << "the first run opens the budget";
    EXPECT_EQ(form->size(), QSize(950, 550)) << "the first run's 790 x 472 is below the minimum";
    EXPECT_EQ(ProcessState::instance().NetWorthYear, 2024);
    // The dashboard year is worked out by FiscalYear::of from ParamList's year-start setting, so
    // it can differ from the calendar year.
    EXPECT_EQ(ProcessState::instance().DashboardYear, FiscalYear::of(2024, 5, ParamList::instance().yearBegins()));
    EXPECT_TRUE(QFileInfo::exists(paths.runningMarkerFile));

    ASSERT_TRUE(form->close());
    // No exit was requested, so the close ran through to the end.
    EXPECT_TRUE(exitCodes.isEmpty()) << "the guarded close ran through";
    // Closing the window also closes the data module that the test opened.
    EXPECT_FALSE(dataModule->isOpen());
    EXPECT_FALSE(QFileInfo::exists(paths.runningMarkerFile));
    ASSERT_TRUE(QFileInfo::exists(paths.settingsFile));
    IniFile ini;
    ASSERT_TRUE(ini.load(paths.settingsFile));
    // The width saved is the size the window was raised to, not the first-run value.
    EXPECT_EQ(ini.readInteger(QStringLiteral("General"), QStringLiteral("Width"), 0), 950);
    EXPECT_EQ(ini.readInteger(QStringLiteral("General"), QStringLiteral("Init Frame"), 0), 13);

    // The file stays a usable database.
    Tdm again;
    // Reopening the database after shutdown shows the close left it usable.
    again.open(paths.databaseFile);
    EXPECT_TRUE(again.isOpen());
}
