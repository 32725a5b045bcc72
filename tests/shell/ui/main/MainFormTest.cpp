/*
 * Exercises the main window through the MainWindowTest fixture: each test adjusts the shared
 * Settings, ProcessState or ParamList singletons and the form's hooks, then calls startForm().
 * Most tests drive the form the way a user would, by triggering its commands, clicking section-bar
 * buttons or sending keys, and then read back the active frame, the history, the menus, the themes
 * or the timers. The two helpers let the tests reach a command or a section button by its
 * MainAction id. Any hook must be set before startForm(), because the hooks are handed to the
 * TMainForm constructor.
 */
#include "MainWindowTestSupport.h"

#include "shell/ParamList.h"
#include "shell/ui/main/HelpLauncher.h"
#include "shell/ui/main/MainMenus.h"
#include "shell/ui/main/SectionBar.h"
#include "shell/ui/main/SectionRoutes.h"
#include "shell/ui/main/StatusBarMain.h"
#include "shell/ui/main/ThemeManager.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QStyle>
#include <QTest>

namespace {

// Returns the QAction the form holds for the id, so triggering it follows the same path as a menu
// click or a shortcut.
QAction* command(const TMainForm& form, MainAction id)
{
    return form.actions()[id];
}

// Counts a missing button as not pressed instead of dereferencing null, so a group whose buttons
// are not built yet reads false.
bool pressed(const TMainForm& form, MainAction id)
{
    QAbstractButton* b = form.sectionBar()->button(id);
    return b && b->isChecked();
}

} // namespace

// initFrame is set before startForm() so that the form opens on Accounts (7) instead of the
// default budget section (13).
TEST_F(MainWindowTest, CreatesEverySectionOnceAndShowsTheInitialOne)
{
    placeDatabaseFile();
    Settings::instance().initFrame = 7;
    TMainForm& f = startForm();

    // Every section is created up front in one fixed order, whatever initFrame says. Section 7 is
    // built in its own slot of that order, not first.
    EXPECT_EQ(f.frameCreationOrder(), (QList<int>{8, 9, 2, 7, 19, 13, 14, 15, 16, 17, 18, 11, 12, 99}));
    for (int id : f.frameCreationOrder()) {
        ASSERT_NE(frame(id), nullptr);
        EXPECT_EQ(frame(id)->frameId(), id);
        // Each frame's object name is taken from its catalog entry's componentName, which ties the
        // factory-made CountingFrame to the catalog.
        EXPECT_EQ(frame(id)->objectName(), QString::fromUtf8(SectionCatalog::find(id)->componentName));
    }
    EXPECT_EQ(f.activeFrame().id, 7);
    EXPECT_EQ(f.activeFrame().name, QStringLiteral("AccountsFrame"));
    EXPECT_EQ(f.attachedFrame(), frame(7));
    // Showing the initial section activates it exactly once; a second activation during start-up
    // would show here as 2.
    EXPECT_EQ(frame(7)->activations, 1);
    EXPECT_EQ(f.sectionBar()->openedGroup(), GroupTag::Setup);
    EXPECT_TRUE(pressed(f, MainAction::Accounts));
    EXPECT_EQ(f.windowTitle(), paths.displayName + QStringLiteral(" - Accounts"));
    EXPECT_EQ(f.statusText(0), QStringLiteral("Rounding: ON"));
    // startingUp is clear once formCreate() and show() have both returned.
    EXPECT_FALSE(ProcessState::instance().startingUp);
}

TEST_F(MainWindowTest, SwitchingDeactivatesTheOldSectionAndTheSameSectionAgainDoesNothing)
{
    placeDatabaseFile();
    TMainForm& f = startForm(); // budget (13) by default
    command(f, MainAction::Accounts)->trigger();
    EXPECT_EQ(frame(13)->deactivations, 1);
    EXPECT_EQ(frame(7)->activations, 1);
    // Each activation writes its id into initFrame, so the next start reopens the last section
    // shown.
    EXPECT_EQ(Settings::instance().initFrame, 7) << "every activation remembers the section";

    // The history is saved first, so the test can show that re-triggering the section already
    // shown leaves it unchanged.
    const auto before = f.history().entries();
    command(f, MainAction::Accounts)->trigger();
    EXPECT_EQ(frame(7)->activations, 1);
    EXPECT_EQ(frame(7)->deactivations, 0);
    EXPECT_EQ(f.history().entries(), before);
}

TEST_F(MainWindowTest, AltLeftAndAltRightWalkTheHistoryAndPressTheButtons)
{
    placeDatabaseFile();
    TMainForm& f = startForm(); // 13
    command(f, MainAction::Transactions)->trigger();
    command(f, MainAction::NetWorth)->trigger();
    // Key clicks reach the form's shortcuts only while it is the active window, so the test waits
    // for activation before sending them.
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));

    // History is 13, 8, 16 with 16 shown; Alt+Left steps back to 8, opens that section's group and
    // presses its button.
    QTest::keyClick(&f, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(f.activeFrame().id, 8);
    EXPECT_EQ(f.sectionBar()->openedGroup(), GroupTag::Transactions);
    EXPECT_TRUE(pressed(f, MainAction::Transactions));
    QTest::keyClick(&f, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(f.activeFrame().id, 13);
    EXPECT_EQ(f.sectionBar()->openedGroup(), GroupTag::Setup);
    EXPECT_TRUE(pressed(f, MainAction::BudgetTemplate));
    // At the oldest entry NavBack is disabled, so the following Alt+Left leaves 13 active.
    EXPECT_FALSE(command(f, MainAction::NavBack)->isEnabled()) << "the oldest entry: Back is not possible";
    QTest::keyClick(&f, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(f.activeFrame().id, 13);

    // Two Alt+Right steps go from 13 to 8 and then to 16; at the newest entry NavForward is
    // disabled.
    QTest::keyClick(&f, Qt::Key_Right, Qt::AltModifier);
    QTest::keyClick(&f, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(f.activeFrame().id, 16);
    EXPECT_TRUE(pressed(f, MainAction::NetWorth));
    EXPECT_FALSE(command(f, MainAction::NavForward)->isEnabled());

    // History moves are not recorded again: the list is still 13, 8, 16.
    EXPECT_EQ(f.history().entries()[7], 13);
    EXPECT_EQ(f.history().entries()[8], 8);
    EXPECT_EQ(f.history().entries()[9], 16);
}

TEST_F(MainWindowTest, BackPassesOverTheEmptySection)
{
    placeDatabaseFile();
    TMainForm& f = startForm(); // 13
    command(f, MainAction::Dummy)->trigger();
    command(f, MainAction::Accounts)->trigger();
    // The first goBack from 7 lands on the Dummy entry. That entry activates no frame, so 7 stays
    // active and cursor() reads -1. The second goBack reaches 13.
    ASSERT_TRUE(f.goBack());
    EXPECT_EQ(f.activeFrame().id, 7) << "an empty-section entry activates nothing";
    EXPECT_EQ(f.history().cursor(), -1);
    ASSERT_TRUE(f.goBack());
    EXPECT_EQ(f.activeFrame().id, 13);
}

TEST_F(MainWindowTest, HidingTheShownSectionInOptionsSwitchesToTheBudget)
{
    placeDatabaseFile();
    Settings::instance().initFrame = 11;
    // The options hook switches off both notes and passwords. The outcome it returns is what makes
    // the form react once the dialog closes.
    hooks.showOptions = [] {
        Settings::instance().showNotes = false;
        Settings::instance().showPasswords = false;
        return OptionsOutcome{true, false, true, false};
    };
    TMainForm& f = startForm();
    ASSERT_EQ(f.activeFrame().id, 11);
    EXPECT_TRUE(f.sectionBar()->isGroupVisible(GroupTag::Extra));

    // FOptions runs the hook. Section 11 now sits in a group that is no longer shown, so the form
    // deactivates it and falls back to the budget section 13.
    command(f, MainAction::FOptions)->trigger();
    EXPECT_EQ(f.activeFrame().id, 13);
    EXPECT_EQ(frame(11)->deactivations, 1);
    EXPECT_EQ(f.sectionBar()->openedGroup(), GroupTag::Setup);
    EXPECT_FALSE(f.sectionBar()->isGroupVisible(GroupTag::Extra)) << "neither notes nor vault: no Extra group";
}

TEST_F(MainWindowTest, GroupButtonsFollowTheSwitchesWhenTheGroupIsFirstOpened)
{
    placeDatabaseFile();
    Settings& s = Settings::instance();
    s.showScheduledTransactions = false;
    s.showInvestments = true;
    s.showSavings = false;
    s.showLoans = false;
    TMainForm& f = startForm();
    SectionBar* bar = f.sectionBar();
    EXPECT_TRUE(bar->hasButtonFrame(GroupTag::Setup));
    // A group's button frame is built the first time the group opens; only Setup, the group of the
    // initial section, exists after start-up.
    EXPECT_FALSE(bar->hasButtonFrame(GroupTag::Dashboards)) << "made on first opening";
    EXPECT_TRUE(bar->button(MainAction::RecurTransactions)->isHidden());
    EXPECT_FALSE(bar->button(MainAction::InvAccounts)->isHidden());
    EXPECT_FALSE(bar->isGroupVisible(GroupTag::Loans));

    // Opening Dashboards builds its buttons and applies the current switches, so two of its
    // buttons come up hidden and NetWorth stays visible.
    bar->openGroup(GroupTag::Dashboards);
    EXPECT_TRUE(bar->button(MainAction::MonthToMonth)->isHidden());
    EXPECT_TRUE(bar->button(MainAction::YearToYear)->isHidden());
    EXPECT_FALSE(bar->button(MainAction::NetWorth)->isHidden());

    // One radio set per group: pressing one section releases the other.
    bar->openGroup(GroupTag::Setup);
    // A section-bar click activates the section just as the matching command does; the group's
    // radio set then releases the budget button.
    bar->button(MainAction::Accounts)->click();
    EXPECT_EQ(f.activeFrame().id, 7);
    EXPECT_TRUE(pressed(f, MainAction::Accounts));
    EXPECT_FALSE(pressed(f, MainAction::BudgetTemplate));
}

TEST_F(MainWindowTest, LoanButtonsShowALoanAndAddLoanMakesANewOne)
{
    placeDatabaseFile();
    Settings::instance().showLoans = true;
    QList<int> positioned;
    // The loan list yields two entries with ids 4 and 6, and one loan button is made for each
    // entry.
    hooks.openLoanList = [] { return QList<LoanEntry>{{4, QStringLiteral("House"), 1}, {6, QStringLiteral("Car"), 2}}; };
    hooks.positionLoanList = [&positioned](int id) { positioned << id; };
    hooks.insertLoan = [] { return std::optional<LoanEntry>(LoanEntry{9, QString(), 1}); };
    TMainForm& f = startForm();
    SectionBar* bar = f.sectionBar();
    bar->openGroup(GroupTag::Loans);
    ASSERT_EQ(bar->loanButtons().size(), 2);

    // The second button carries loan 6. Clicking it shows section 15, stores 6 as currentMortgage
    // and asks the list to position on id 6, once.
    bar->loanButtons()[1]->click();
    EXPECT_EQ(f.activeFrame().id, 15);
    EXPECT_EQ(Settings::instance().currentMortgage, 6);
    EXPECT_EQ(positioned, QList<int>{6});

    // MortgageAdd takes the entry from insertLoan (id 9, no name). It is appended as a third
    // button captioned "New", checked, and it becomes the current mortgage.
    command(f, MainAction::MortgageAdd)->trigger();
    ASSERT_EQ(bar->loanButtons().size(), 3);
    EXPECT_EQ(bar->loanButtons()[2]->text(), QStringLiteral("New"));
    EXPECT_TRUE(bar->loanButtons()[2]->isChecked());
    EXPECT_EQ(Settings::instance().currentMortgage, 9);
    EXPECT_EQ(bar->groupHeader(GroupTag::Loans)->isVisible(), true);
}

TEST_F(MainWindowTest, EditSlotsMirrorTheBoundCommandsWithSeparatorsBetweenShownGroups)
{
    placeDatabaseFile();
    TMainForm& f = startForm();
    ShellHost* host = ShellHost::instance();
    // The ShellHost singleton is the form itself, so sections drive the main menus through this
    // interface.
    ASSERT_EQ(host, static_cast<ShellHost*>(&f));

    QAction add(QStringLiteral("Add Account"));
    QAction edit(QStringLiteral("Edit Account"));
    QAction up(QStringLiteral("Move Account Up"));
    add.setIcon(f.style()->standardIcon(QStyle::SP_FileIcon));
    int added = 0;
    QObject::connect(&add, &QAction::triggered, [&added] { ++added; });
    host->showEditMenu(true);
    // Binding a slot mirrors the command's caption, icon and triggering into an Edit-menu entry.
    // The false argument on slot 11 binds it without the icon.
    host->bindEditSlot(1, &add);
    host->bindEditSlot(2, &edit);
    host->bindEditSlot(11, &up, false);

    MainMenus* menus = f.menus();
    EXPECT_TRUE(MainMenus::isMenuVisible(menus->editMenu()));
    EXPECT_EQ(menus->editSlot(1)->text(), QStringLiteral("Add Account"));
    EXPECT_FALSE(menus->editSlot(1)->icon().isNull());
    EXPECT_TRUE(menus->editSlot(11)->icon().isNull()) << "bound without its icon";
    // Slot 3 was never bound, so it stays hidden.
    EXPECT_FALSE(menus->editSlot(3)->isVisible());
    menus->editSlot(1)->trigger();
    EXPECT_EQ(added, 1);
    // The slot follows the command's state live, not only at bind time.
    edit.setEnabled(false);
    EXPECT_FALSE(menus->editSlot(2)->isEnabled()) << "the slot follows its command";

    QList<bool> separators;
    for (QAction* a : menus->editMenu()->actions())
        if (a->isSeparator())
            separators << a->isVisible();
    // Of the three separators, only the first is visible; the expectation ties a separator's
    // visibility to the groups of slots shown around it.
    EXPECT_EQ(separators, (QList<bool>{true, false, false}));

    // hideSectionMenus hides the Edit menu and both View menus together.
    host->hideSectionMenus();
    EXPECT_FALSE(MainMenus::isMenuVisible(menus->editMenu()));
    EXPECT_FALSE(MainMenus::isMenuVisible(menus->viewMenu()));
    EXPECT_FALSE(MainMenus::isMenuVisible(menus->secondViewMenu()));
    QAction weekly(QStringLiteral("Weekly Subtotals"));
    // setViewMenuCommands fills and shows only the second View menu; the first stays hidden.
    host->setViewMenuCommands({&weekly});
    EXPECT_TRUE(MainMenus::isMenuVisible(menus->secondViewMenu()));
    EXPECT_FALSE(MainMenus::isMenuVisible(menus->viewMenu()));
}

TEST_F(MainWindowTest, MenusCarryTheCommandsWithTheirCaptions)
{
    placeDatabaseFile();
    TMainForm& f = startForm();
    // Maps separators to "-" so that a whole menu layout can be compared as a single string list.
    const auto captions = [](QMenu* menu) {
        QStringList list;
        for (QAction* a : menu->actions())
            list << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return list;
    };
    EXPECT_EQ(captions(f.menus()->fileMenu()),
              (QStringList{"Open Demo Database", "Options", "Mobile Client Sync", "-", "Themes", "-", "&Exit"}));
    EXPECT_EQ(captions(f.menus()->helpMenu()),
              (QStringList{"Tallicor Help", "Getting Started...", "Tip of the Day", "-", "Check for Updates", "-", "About"}));
    EXPECT_EQ(captions(f.menus()->categoriesMenu()), (QStringList{"Places", "Categories"}));

    // With both custom columns off, the next section switch re-evaluates the menus and the
    // Categories menu disappears.
    Settings::instance().useCustom1 = false;
    Settings::instance().useCustom2 = false;
    command(f, MainAction::Accounts)->trigger();
    EXPECT_FALSE(MainMenus::isMenuVisible(f.menus()->categoriesMenu()));
}

TEST_F(MainWindowTest, ThemesMenuListsTheThemesAndStoresTheChosenName)
{
    placeDatabaseFile();
    // An empty theme name is stored before start-up to check the fallback below.
    Settings::instance().theme.clear();
    TMainForm& f = startForm();
    EXPECT_EQ(Settings::instance().theme, QString::fromLatin1(ThemeManager::DefaultTheme))
        << "an empty setting takes the theme in use";

    QMenu* themes = f.menus()->themesMenu();
    // The themes menu holds 18 actions, and exactly one of them is checked: the theme in use.
    ASSERT_EQ(themes->actions().size(), 18);
    QStringList checked;
    for (QAction* a : themes->actions())
        if (a->isChecked())
            checked << a->text();
    EXPECT_EQ(checked, QStringList{QString::fromLatin1(ThemeManager::DefaultTheme)});

    // The action is found by its index in themeNames(), which relies on the menu listing the
    // themes in that same order.
    QAction* opus = themes->actions().at(ThemeManager::themeNames().indexOf(QStringLiteral("Opus (internal)")));
    opus->trigger();
    EXPECT_EQ(Settings::instance().theme, QStringLiteral("Opus (internal)"));
    EXPECT_TRUE(opus->isChecked());
    EXPECT_EQ(f.themes()->current(), QStringLiteral("Opus (internal)"));
    // The palette lightness is a cheap way to confirm that applying the theme changed the
    // application palette.
    EXPECT_LT(qApp->palette().color(QPalette::Window).lightness(), 100) << "a dark theme";

    // apply() ignores an '&' accelerator in the name. For the name it rejects it returns false,
    // and current() stays on Sand.
    EXPECT_TRUE(f.themes()->apply(QStringLiteral("&Sand (internal)")));
    EXPECT_FALSE(f.themes()->apply(QStringLiteral("Chrome (internal)")));
    EXPECT_EQ(f.themes()->current(), QStringLiteral("Sand (internal)"));
}

TEST_F(MainWindowTest, HelpCommandsOpenTheirPages)
{
    placeDatabaseFile();
    QDir().mkpath(paths.helpFolder);
    for (const char* page : {"0101Intro.html", "0101Introducing.html", "0102GettingStarted.html"}) {
        QFile file(paths.helpFolder + QString::fromLatin1(page));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QList<QUrl> opened;
    // The opener records each URL instead of launching a browser and reports success.
    HelpLauncher::setOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    TMainForm& f = startForm();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    // F1 opens 0101Introducing.html, while the Help command opens 0101Intro.html; the expected
    // list below pins that order.
    QTest::keyClick(&f, Qt::Key_F1);
    command(f, MainAction::Help)->trigger();
    command(f, MainAction::GettingStarted)->trigger();
    // The opener captures the local list by reference, so it is reset before that list goes out of
    // scope.
    HelpLauncher::setOpener({});

    EXPECT_EQ(opened, (QList<QUrl>{QUrl::fromLocalFile(paths.helpFolder + "0101Introducing.html"),
                                   QUrl::fromLocalFile(paths.helpFolder + "0101Intro.html"),
                                   QUrl::fromLocalFile(paths.helpFolder + "0102GettingStarted.html")}));
}

TEST_F(MainWindowTest, TipTimerOpensTheTipsOnlyWhenNoDialogIsUp)
{
    placeDatabaseFile();
    Settings::instance().showTipOfTheDay = true;
    Settings::instance().tipOfTheDayScreenNumber = 4;
    TMainForm& f = startForm();
    // With showTipOfTheDay on, start-up arms a single-shot 2000 ms timer instead of showing the
    // tip right away.
    EXPECT_TRUE(f.tipTimer()->isActive());
    EXPECT_EQ(f.tipTimer()->interval(), 2000);
    EXPECT_TRUE(f.tipTimer()->isSingleShot());

    // While another dialog is counted as up, a tick shows no tip, so the screen number stays at 4.
    ProcessState::instance().enterDialog();
    f.tipTimerTick();
    ProcessState::instance().leaveDialog();
    EXPECT_EQ(Settings::instance().tipOfTheDayScreenNumber, 4) << "no tip dialog while another is up";

    QString shown;
    // The tick runs the tip dialog modally, so the answer has to come from a timer inside that
    // dialog's event loop; here it just rejects it.
    answerNextModal([&shown](QDialog* dialog) {
        shown = dialog->windowTitle();
        dialog->reject();
    });
    f.tipTimerTick();
    EXPECT_EQ(shown, QStringLiteral("Tip of the Day"));
    // Showing a tip advances the screen number from 4 to 5, even when the dialog is dismissed.
    EXPECT_EQ(Settings::instance().tipOfTheDayScreenNumber, 5);
    EXPECT_FALSE(ProcessState::instance().dialogUp());
}

TEST_F(MainWindowTest, UpdateTimerRunsItsStepsOnlyWhenNothingIsInTheWay)
{
    placeDatabaseFile();
    int databaseSteps = 0;
    int watchSteps = 0;
    QList<int> shownSections;
    hooks.databaseUpdateTick = [&] { ++databaseSteps; };
    hooks.updateTimerTick = [&] { ++watchSteps; };
    hooks.sectionShown = [&](int frameId) { shownSections << frameId; };
    TMainForm& f = startForm();
    EXPECT_TRUE(f.updateTimer()->isActive());
    EXPECT_EQ(f.updateTimer()->interval(), 10000);
    // The section shown at start-up already reports through sectionShown.
    EXPECT_FALSE(shownSections.isEmpty()) << "the first section shown reaches the automatic check";

    ProcessState& state = ProcessState::instance();
    state.databaseUpdatePending = true;
    // Each tick here has one blocker in place, an open dialog or an edit in progress, and neither
    // step runs.
    state.enterDialog();
    f.updateTimerTick();
    state.leaveDialog();
    state.EditInProgress = true;
    f.updateTimerTick();
    state.EditInProgress = false;
    EXPECT_EQ(databaseSteps, 0);
    EXPECT_EQ(watchSteps, 0);

    // With nothing in the way, both steps run; the database step needs databaseUpdatePending, the
    // watch step does not.
    f.updateTimerTick();
    EXPECT_EQ(databaseSteps, 1);
    EXPECT_EQ(watchSteps, 1);
    state.databaseUpdatePending = false;
    f.updateTimerTick();
    EXPECT_EQ(databaseSteps, 1) << "the database step runs only while an update is pending";
    EXPECT_EQ(watchSteps, 2);

    // Id 0 leads to the Dummy section, and the show hook reports Dummy as well.
    f.showSectionById(0);
    EXPECT_EQ(f.activeFrameId(), FrameId::Dummy);
    EXPECT_EQ(shownSections.last(), FrameId::Dummy);
}

TEST_F(MainWindowTest, CommandsWhosePartIsNotBuiltAreDisabledAndSayWhy)
{
    placeDatabaseFile();
    const QList<MainAction> waiting = {MainAction::FOptions, MainAction::SyncAccount, MainAction::Demo,
                                       MainAction::UpdateApp};
    {
        // Without their hooks, these four commands are disabled and carry NotAvailableHint as a
        // tooltip. The file and help menus show tooltips so the hint is visible.
        TMainForm& f = startForm();
        for (MainAction id : waiting) {
            EXPECT_FALSE(command(f, id)->isEnabled()) << command(f, id)->text().toStdString();
            EXPECT_EQ(command(f, id)->toolTip(), QString::fromLatin1(TMainForm::NotAvailableHint));
        }
        EXPECT_TRUE(f.menus()->fileMenu()->toolTipsVisible());
        EXPECT_TRUE(f.menus()->helpMenu()->toolTipsVisible());
    }
    // Once a part plugs its command in, the command is live.
    int runs = 0;
    hooks.showOptions = [&runs] {
        ++runs;
        return OptionsOutcome{};
    };
    hooks.showSyncAccount = [&runs] { ++runs; };
    hooks.toggleDemo = [&runs] { ++runs; };
    hooks.checkForUpdates = [&runs] { ++runs; };
    // The hooks are read when the form is built, so the first form is discarded and a new one is
    // made with all four hooks set.
    form.reset();
    TMainForm& f = startForm();
    for (MainAction id : waiting) {
        EXPECT_TRUE(command(f, id)->isEnabled());
        command(f, id)->trigger();
    }
    EXPECT_EQ(runs, 4);
}

TEST_F(MainWindowTest, AHelpPageThatCannotBeOpenedSaysSo)
{
    placeDatabaseFile();
    QDir().mkpath(paths.helpFolder);
    QFile page(paths.helpFolder + QStringLiteral("0101Intro.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    // The opener fails, so the Help command has to explain the failure in a message box.
    HelpLauncher::setOpener([](const QUrl&) { return false; }); // no browser on this desktop
    TMainForm& f = startForm();
    QString shown;
    // The box is modal, so it is answered from the event loop; a non-QMessageBox dialog fails the
    // assertion.
    answerNextModal([&shown](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        ASSERT_NE(box, nullptr);
        shown = box->text();
        box->accept();
    });
    command(f, MainAction::Help)->trigger();
    HelpLauncher::setOpener({});
    EXPECT_TRUE(shown.contains(QStringLiteral("could not be opened"))) << shown.toStdString();
    // The message names the full path of the page that could not be opened.
    EXPECT_TRUE(shown.contains(paths.helpFolder + QStringLiteral("0101Intro.html")));
}

TEST_F(MainWindowTest, CategoryCommandsCarryTheCustomCaptions)
{
    placeDatabaseFile();
    ParamList& params = ParamList::instance();
    // Custom name 1 becomes Cat2's caption; custom name 2 is empty, so Cat3 keeps its fixed
    // caption.
    params.setCustomName(1, QStringLiteral("Shops"));
    params.setCustomName(2, QString());
    TMainForm& f = startForm();
    EXPECT_EQ(command(f, MainAction::Cat2)->text(), QStringLiteral("Shops"));
    EXPECT_EQ(command(f, MainAction::Cat3)->text(), QStringLiteral("Categories")) << "no caption: the fixed name";

    // Captions and visibility are re-read on the next section switch, which picks up the new name
    // and useCustom1.
    params.setCustomName(2, QStringLiteral("Purposes"));
    Settings::instance().useCustom1 = false;
    command(f, MainAction::Accounts)->trigger();
    EXPECT_EQ(command(f, MainAction::Cat3)->text(), QStringLiteral("Purposes"));
    EXPECT_FALSE(command(f, MainAction::Cat2)->isVisible()) << "custom column 1 is not in use";
    // The Categories menu stays visible because Cat3 is still in use.
    EXPECT_TRUE(MainMenus::isMenuVisible(f.menus()->categoriesMenu()));
    // The fixture's SetUp resets Settings and ProcessState but not ParamList, so the test clears
    // its own names.
    params.setCustomName(1, QString());
    params.setCustomName(2, QString());
}
