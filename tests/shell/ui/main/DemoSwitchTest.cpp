// The demo household opened and closed from the File menu, and the start with a database made by
// another program version: the program as its entry puts it together, on real database files.
#include "ProgramRunFixture.h"
#include "TestSql.h"

#include "protection/NotesFile.h"
#include "protection/VaultStore.h"
#include "protection/ui/ProtectionSection.h"
#include "shell/IniFile.h"
#include "shell/ui/framework/Messages.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "shell/ui/main/ProgramStart.h"
#include "shell/ui/main/RunCleanup.h"
#include "store/DataModule.h"
#include "store/db/Database.h"
#include "store/db/DbTransaction.h"
#include "store/upgrade/DatabaseUpdateStep.h"
#include "store/upgrade/DatabaseVersion.h"

#include <QAction>
#include <QCryptographicHash>
#include <QMessageBox>

namespace {

// SHA-256 of the whole file, or an empty array when it cannot be opened; used to show that a
// file's bytes did not change.
QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Changes a database file before the program starts, through a connection of its own; the inner
// scope ends the transaction before the connection is detached.
void execOn(const QString& databaseFile, const QString& sql, const QVariantMap& values = {})
{
    auto db = Database::attach(databaseFile);
    {
        DbTransaction tr(*db, DbTransaction::Mode::ReadWrite);
        TestSql::exec(tr, sql, values);
        tr.commit();
    }
    db->detach();
}

class DemoSwitchTest : public ProgramRunTest
{
protected:
    void SetUp() override
    {
        // A copy of Demo.mdb is placed in the run's data folder before each test.
        ProgramRunTest::SetUp();
        TestDatabase::freshCopy(paths.dataFolder, QStringLiteral("Demo.mdb"));
        // Every message box is answered and remembered.
        boxes = new QTimer(qApp);
        boxes->setInterval(0);
        QObject::connect(boxes, &QTimer::timeout, boxes, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box && box->isVisible()) {
                messages << box->text();
                box->accept();
            }
        });
        boxes->start();
    }
    void TearDown() override
    {
        // The timer is deleted first, so no box is answered once the program is being stopped.
        delete boxes;
        stop();
        // These are process-wide, so they are reset here or they would carry into the next test.
        databaseUpdateServices() = {};
        ProcessState::instance().demoMode = false;
        ProcessState::instance().databaseUpdatePending = false;
        ProcessState::instance().updateUnderWay = false;
        ProgramRunTest::TearDown();
    }

    QAction* demoCommand() const { return form->actions()[MainAction::Demo]; }
    // Remarks of the transactions with TRST '0' or '1', sorted, read through the module's read
    // transaction from whichever database it has open.
    QStringList remarks()
    {
        QStringList result;
        for (const QVariantList& row : TestSql::rows(module->trRead(), QStringLiteral(
                 "SELECT TRRMK FROM TRANSACTIONS WHERE TRST IN ('0', '1') ORDER BY TRRMK")))
            result << row.front().toString();
        return result;
    }
    std::vector<QVariantList> userRows()
    {
        return TestSql::rows(module->trRead(), QStringLiteral("SELECT * FROM TRANSACTIONS ORDER BY TRID"));
    }
    // Base colour of the two grids, found by name; a missing grid yields an invalid QColor, so the
    // comparison fails.
    QList<QColor> gridBackgrounds() const
    {
        QList<QColor> colors;
        for (const char* name : {"grTrans", "grRecurTrans"}) {
            auto* grid = form->findChild<TallicorGrid*>(QString::fromLatin1(name));
            colors << (grid ? grid->palette().color(QPalette::Base) : QColor());
        }
        return colors;
    }

    QTimer* boxes = nullptr;
    QStringList messages;
};

TEST_F(DemoSwitchTest, OpeningAndClosingTheDemoNeverTouchesTheUsersDataAndComesBackToTheBudget)
{
    const QDate today = QDate::currentDate();
    // TRST, date and remark are bound on each call; the type id 2 is the same for every insert.
    const QString add = QStringLiteral("INSERT INTO TRANSACTIONS (TRST, TRTYPEID, TRDATE, TRRMK) VALUES (:st, 2, :d, :r)");
    execOn(paths.databaseFile, add, {{"st", "1"}, {"d", today}, {"r", "mine"}});
    // The demo gets a past row with TRST '1' and a row five days ahead with TRST '0'; after the
    // first opening only the past one is left.
    execOn(paths.demoDatabaseFile, add, {{"st", "1"}, {"d", today.addDays(-2)}, {"r", "demo past"}});
    execOn(paths.demoDatabaseFile, add, {{"st", "0"}, {"d", today.addDays(5)}, {"r", "demo forecast"}});
    IniFile ini;
    // The stored integer 0x336699 is expected to show as red 0x99, green 0x66, blue 0x33: the low
    // byte is read as red.
    ini.writeInteger(QStringLiteral("Interface"), QStringLiteral("Background Color"), 0x336699);
    ASSERT_TRUE(ini.save(paths.settingsFile));
    start(FrameId::Transactions);
    ASSERT_EQ(demoCommand()->text(), QStringLiteral("Open Demo Database"));
    ASSERT_TRUE(demoCommand()->isEnabled());
    const QColor settingsColor(0x99, 0x66, 0x33);
    ASSERT_EQ(gridBackgrounds(), QList<QColor>({settingsColor, settingsColor}));
    // Snapshot of the user's rows, compared again once the demo is closed.
    const auto mine = userRows();

    demoCommand()->trigger();

    // No box may be shown when the demo opens.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(ProcessState::instance().demoMode);
    EXPECT_EQ(module->databaseFile(), paths.demoDatabaseFile);
    EXPECT_EQ(demoCommand()->text(), QStringLiteral("Close Demo Database"));
    EXPECT_EQ(form->activeFrame().id, FrameId::BudgetTemplate);
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral(" - Demo Data"))) << form->windowTitle().toStdString();
    // In the demo both grids use white instead of the colour from the settings file.
    EXPECT_EQ(gridBackgrounds(), QList<QColor>({QColor(Qt::white), QColor(Qt::white)}));
    EXPECT_TRUE(Settings::instance().demoOpened);
    EXPECT_EQ(remarks(), QStringList({QStringLiteral("demo past")})) << "the first opening cleans the demo";
    // The vault and the notes sections work on the demo household's files.
    EXPECT_EQ(ProtectionSection::notes().path(), paths.dataFolder + QStringLiteral("Demo.dat"));
    EXPECT_EQ(ProtectionSection::vault().encryptedFile(), paths.dataFolder + QStringLiteral("DemoPasswords.enc"));

    // Work done in the demo stays in the demo.
    const QByteArray userFile = fileHash(paths.databaseFile);
    TestSql::exec(module->trWrite(), add, {{"st", "1"}, {"d", today}, {"r", "typed in demo"}});
    module->trWrite().commit();
    form->showSection(FrameId::Transactions);
    EXPECT_EQ(fileHash(paths.databaseFile), userFile);

    // Triggering again closes the demo and brings back the file, the title, the colours and the
    // notes and vault paths.
    demoCommand()->trigger();

    EXPECT_FALSE(ProcessState::instance().demoMode);
    EXPECT_EQ(module->databaseFile(), paths.databaseFile);
    EXPECT_EQ(demoCommand()->text(), QStringLiteral("Open Demo Database"));
    EXPECT_EQ(form->activeFrame().id, FrameId::BudgetTemplate);
    EXPECT_FALSE(form->windowTitle().contains(QStringLiteral("Demo Data")));
    EXPECT_EQ(gridBackgrounds(), QList<QColor>({settingsColor, settingsColor}));
    EXPECT_EQ(userRows(), mine);
    EXPECT_EQ(ProtectionSection::notes().path(), paths.companionDataFile);
    EXPECT_EQ(ProtectionSection::vault().encryptedFile(), paths.vaultEncryptedFile);

    // The second opening keeps what was entered in the demo.
    demoCommand()->trigger();
    EXPECT_EQ(remarks(), QStringList({QStringLiteral("demo past"), QStringLiteral("typed in demo")}));
    // Opening the demo again from the budget (already shown) still shows the demo's data.
    demoCommand()->trigger();
    // This fourth trigger closes the demo again, so the only remark read is the user's own "mine".
    EXPECT_EQ(remarks(), QStringList({QStringLiteral("mine")}));
}

TEST_F(DemoSwitchTest, AMissingDemoIsShownAndTheUserStaysOnTheirOwnData)
{
    // Without the demo file, the command shows one box naming it and changes nothing else.
    QFile::remove(paths.demoDatabaseFile);
    start(FrameId::Transactions);
    demoCommand()->trigger();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().contains(QStringLiteral("Demo.mdb"))) << messages.front().toStdString();
    EXPECT_FALSE(ProcessState::instance().demoMode);
    EXPECT_EQ(module->databaseFile(), paths.databaseFile);
    EXPECT_EQ(demoCommand()->text(), QStringLiteral("Open Demo Database"));
    EXPECT_EQ(form->activeFrame().id, FrameId::Transactions);
}

TEST_F(DemoSwitchTest, DemoModeIsOffAtEveryStart)
{
    start();
    demoCommand()->trigger();
    ASSERT_TRUE(ProcessState::instance().demoMode);
    // The form and module are torn down and the closing flag is cleared, so the second start runs
    // as a new start.
    form->close();
    form.reset();
    module.reset();
    ProcessState::instance().closing = false;
    // The run's settings were saved with the demo open; the next start is on the user's database.
    start();
    EXPECT_FALSE(ProcessState::instance().demoMode);
    EXPECT_EQ(module->databaseFile(), paths.databaseFile);
    EXPECT_EQ(demoCommand()->text(), QStringLiteral("Open Demo Database"));
}

// ---- a database made by another program version

class VersionMismatchTest : public DemoSwitchTest
{
protected:
    // Writes the stored mandatory update count into the settings file that is read at start.
    void storeCount(int count)
    {
        IniFile ini;
        ini.writeInteger(QStringLiteral("Update"), QStringLiteral("Mandatory Update Count"), count);
        ASSERT_TRUE(ini.save(paths.settingsFile));
    }
};

TEST_F(VersionMismatchTest, FirstStartShowsTheEmptySectionThenUpdatesAndOpensTheTransactions)
{
    // Both databases get the version text 0.9.0, so the mismatch is found whichever file is
    // opened.
    execOn(paths.databaseFile, QStringLiteral("UPDATE PARAMS SET PADATA = '0.9.0' WHERE PANAME = 'DatabaseVersion'"));
    execOn(paths.demoDatabaseFile, QStringLiteral("UPDATE PARAMS SET PADATA = '0.9.0' WHERE PANAME = 'DatabaseVersion'"));
    storeCount(0);
    int downloads = 0;
    DatabaseUpdateServices& services = databaseUpdateServices();
    // Versions compare in plain QString order, so the outcome depends only on the text.
    services.compareVersions = [](const QString& a, const QString& b) { return a < b ? -1 : (a == b ? 0 : 1); };
    // The download puts the release's script where the program looks for it.
    services.downloadScript = [this, &downloads] {
        ++downloads;
        QDir().mkpath(QFileInfo(paths.updateScriptAppDataCopy).absolutePath());
        QFile script(paths.updateScriptAppDataCopy);
        if (!script.open(QIODevice::WriteOnly))
            return false;
        script.write(QStringLiteral("UPDATE PARAMS SET PADATA = '%1' WHERE PANAME = 'DatabaseVersion';\n")
                         .arg(DatabaseVersion::programVersionText())
                         .toUtf8());
        return true;
    };
    int sectionsBeforeTick = 0;
    // Records the last section shown while no box has been answered yet, that is, before the
    // mismatch message.
    hooks.sectionShown = [&](int id) {
        if (messages.isEmpty())
            sectionsBeforeTick = id;
    };

    // The budget is asked for, but the update path ends on the transactions.
    start(FrameId::BudgetTemplate);

    EXPECT_EQ(sectionsBeforeTick, FrameId::Dummy) << "the empty section is shown while the update is pending";
    // The expected mismatch text goes through TextForDrawing before it is compared with the box
    // text.
    EXPECT_EQ(messages, QStringList({TextForDrawing(DatabaseUpdateStep::mismatchText()), QStringLiteral("Update complete!")}));
    EXPECT_EQ(downloads, 1);
    EXPECT_EQ(form->activeFrame().id, FrameId::Transactions);
    EXPECT_FALSE(ProcessState::instance().databaseUpdatePending);
    // After success nothing is left pending: the update timer is stopped, the stored count is back
    // to 0, the version row holds the program's version and the downloaded script is gone.
    EXPECT_FALSE(form->updateTimer()->isActive());
    EXPECT_EQ(Settings::instance().mandatoryUpdateCount, 0);
    EXPECT_EQ(module->databaseFile(), paths.databaseFile);
    EXPECT_EQ(module->selectOne(QStringLiteral("SELECT PADATA FROM PARAMS WHERE PANAME = 'DatabaseVersion'"))
                  .value(QStringLiteral("PADATA")).toString(),
              DatabaseVersion::programVersionText());
    EXPECT_FALSE(QFile::exists(paths.updateScriptAppDataCopy));
}

TEST_F(VersionMismatchTest, WithoutTheUpdateServicesTheMessageComesBackAtEachTick)
{
    execOn(paths.databaseFile, QStringLiteral("UPDATE PARAMS SET PADATA = '0.9.0' WHERE PANAME = 'DatabaseVersion'"));
    storeCount(0);
    // No update services are set, since TearDown clears them after each test.
    start();
    EXPECT_EQ(messages, QStringList({TextForDrawing(DatabaseUpdateStep::mismatchText())}));
    EXPECT_EQ(form->activeFrame().id, FrameId::Dummy);
    // Each tick of the update timer shows the mismatch again, leaves the update pending and raises
    // the stored count from 0 to 1.
    form->updateTimerTick();
    EXPECT_EQ(messages.size(), 2);
    EXPECT_TRUE(ProcessState::instance().databaseUpdatePending);
    EXPECT_EQ(Settings::instance().mandatoryUpdateCount, 1);
}

TEST_F(VersionMismatchTest, SecondStartWarnsOnceAndOpensTheTransactions)
{
    execOn(paths.databaseFile, QStringLiteral("UPDATE PARAMS SET PADATA = '0.9.0' WHERE PANAME = 'DatabaseVersion'"));
    // With a stored count of 1, the start shows the not-finished warning with the download address
    // built from the update host, opens the transactions and stores 3.
    storeCount(1);
    start();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().startsWith(QStringLiteral("Update did not finish successfully."))) << messages.front().toStdString();
    EXPECT_EQ(messages.front(), TextForDrawing(DatabaseUpdateStep::notFinishedText(
                                    Settings::instance().updateHost + QStringLiteral("/download"))));
    EXPECT_EQ(form->activeFrame().id, FrameId::Transactions);
    EXPECT_EQ(Settings::instance().mandatoryUpdateCount, 3);
    // A further tick shows no second box.
    form->updateTimerTick();
    EXPECT_EQ(messages.size(), 1) << "once per start";
}

TEST_F(VersionMismatchTest, ADatabaseWithoutAVersionIsNeverMismatched)
{
    // Without the version row no mismatch is reported, the requested section opens and the stored
    // count of 2 is left as it was.
    execOn(paths.databaseFile, QStringLiteral("DELETE FROM PARAMS WHERE PANAME = 'DatabaseVersion'"));
    storeCount(2);
    start(FrameId::BudgetTemplate);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(ProcessState::instance().databaseUpdatePending);
    EXPECT_EQ(form->activeFrame().id, FrameId::BudgetTemplate);
    EXPECT_EQ(Settings::instance().mandatoryUpdateCount, 2);
}

} // namespace
