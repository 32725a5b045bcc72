/*
 * Builds the main window and provides its ShellHost services and section switching. The
 * constructor builds the widgets and actions, connects the commands, and only then registers the
 * form as the ShellHost instance and as currentForm. Every switch goes through
 * activeSectionCanLeave and then activateFrame. activateFrame updates active_, attached_ and
 * history_, and re-applies settings. Re-applying runs the active section's own hook and then a
 * common part that shows or hides section groups and menu items according to Settings and demo
 * mode. The Options outcome and messages from the synchronisation thread reach hooks_ only when
 * the section they concern is shown.
 */
#include "shell/ui/main/MainForm.h"

#include "shell/AppPaths.h"
#include "shell/ParamList.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "shell/ui/about/SplashForm.h"
#include "shell/ui/framework/ChildFrame.h"
#include "shell/ui/main/MainMenus.h"
#include "shell/ui/main/SectionBar.h"
#include "shell/ui/main/SectionCatalog.h"
#include "shell/ui/main/SectionRoutes.h"
#include "shell/ui/main/StatusBarMain.h"
#include "shell/ui/main/ThemeManager.h"
#include "shell/ui/main/WindowRules.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTimer>

namespace {

// Set by the constructor and cleared by the destructor only while it still points to that form.
// instance() returns null before construction and after destruction.
TMainForm* currentForm = nullptr;

// The hourglass for the length of a switch, restored however the switch ends.
class WaitCursor
{
public:
    // The destructor pairs each override with one restore, including on an early return or an
    // exception. Copying is deleted so the restore cannot run twice.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

// buildWindow must run before connectCommands, because the connections need actions_ and
// sectionBar_.
TMainForm::TMainForm(MainFormHooks& hooks, QWidget* parent)
    : QMainWindow(parent)
    , hooks_(hooks)
    , displayFormats_(QLocale::system())
    , parseFormats_(QLocale::system())
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(AppPaths::instance().displayName);
    buildWindow();
    connectCommands();
    currentForm = this;
    ShellHost::setInstance(this);
}

TMainForm::~TMainForm()
{
    // Both registrations are cleared only if this form still holds them, so a form registered
    // later is left in place.
    if (ShellHost::instance() == this)
        ShellHost::setInstance(nullptr);
    if (currentForm == this)
        currentForm = nullptr;
    // splash_ is a QPointer, so it is null once the splash has been destroyed elsewhere, and
    // deleting null does nothing.
    delete splash_;
}

TMainForm* TMainForm::instance()
{
    return currentForm;
}

void TMainForm::buildWindow()
{
    // The actions are created first because the menus and the section bar are built from them. A
    // QAction's shortcut works only while the action is added to a widget, so the three shortcut
    // commands are added to the window itself.
    actions_ = new MainActions(this);
    for (MainAction shortcutCommand : {MainAction::NavBack, MainAction::NavForward, MainAction::HelpKey})
        addAction((*actions_)[shortcutCommand]);
    menus_ = new MainMenus(menuBar(), *actions_);
    themes_ = new ThemeManager(this);

    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    sectionBar_ = new SectionBar(*actions_, central);
    client_ = new QStackedWidget(central);
    client_->setObjectName(QStringLiteral("ClientArea"));
    // The stack's first page is the one shown until a section frame is activated.
    emptyClient_ = new QWidget(client_);
    client_->addWidget(emptyClient_);
    layout->addWidget(sectionBar_);
    // With stretch 1, the client area takes all extra width, and the section bar keeps its own
    // size.
    layout->addWidget(client_, 1);
    setCentralWidget(central);

    statusBar_ = new StatusBarMain(this);
    setStatusBar(statusBar_);

    // The tip timer fires once after 2 s, and the update timer repeats every 10 s. Neither is
    // started here.
    tiTipOfTheDay_ = new QTimer(this);
    tiTipOfTheDay_->setObjectName(QStringLiteral("tiTipOfTheDay"));
    tiTipOfTheDay_->setSingleShot(true);
    tiTipOfTheDay_->setInterval(2000);
    connect(tiTipOfTheDay_, &QTimer::timeout, this, &TMainForm::tipTimerTick);
    tiUpdateAvailable_ = new QTimer(this);
    tiUpdateAvailable_->setObjectName(QStringLiteral("tiUpdateAvailable"));
    tiUpdateAvailable_->setInterval(10000);
    connect(tiUpdateAvailable_, &QTimer::timeout, this, &TMainForm::updateTimerTick);
    // Sets Back and Forward from the history's initial state.
    updateNavigationActions();
}

// Adds one frame per catalog entry to the stack, after emptyClient_. frames_ maps each id to its
// frame, and creationOrder_ keeps the catalog order.
void TMainForm::createSectionFrames()
{
    for (const SectionInfo& info : SectionCatalog::sections()) {
        TChildFrame* f = SectionCatalog::create(info.id, client_);
        client_->addWidget(f);
        frames_.insert(info.id, f);
        creationOrder_.append(info.id);
    }
}

// ---- ShellHost

void TMainForm::setStatusText(int panel, const QString& text)
{
    statusBar_->setPanelText(panel, text);
}

QString TMainForm::statusText(int panel) const
{
    return statusBar_->panelText(panel);
}

// An empty result from captionFor leaves the title unchanged.
void TMainForm::setCaptionForFrame(int frameId)
{
    const auto caption =
        CaptionRules::captionFor(frameId, AppPaths::instance().displayName, ProcessState::instance().demoMode);
    if (caption)
        setWindowTitle(*caption);
}

void TMainForm::bindEditSlot(int slot, QAction* command, bool withIcon)
{
    menus_->bindEditSlot(slot, command, withIcon);
}

void TMainForm::showEditMenu(bool visible)
{
    menus_->showEditMenu(visible);
}

void TMainForm::setViewMenuCommands(const QList<QAction*>& commands)
{
    menus_->setSecondViewCommands(commands);
}

void TMainForm::hideSectionMenus()
{
    menus_->hideSectionMenus();
}

// Until the first switch, active_.name is empty, so the empty section's id is reported.
int TMainForm::activeFrameId() const
{
    return active_.name.isEmpty() ? FrameId::Dummy : active_.id;
}

// ---- switching sections

bool TMainForm::activeSectionCanLeave()
{
    // Without an attached frame, leaving is always allowed. On refusal, the active section's
    // button is pressed again, because the user's click pressed another one. Frames without a
    // history target leave the bar as it is.
    if (!attached_ || attached_->canLeave())
        return true;
    // The section keeps the user: its button stays the pressed one.
    if (const auto target = HistoryTarget::forFrame(active_.id)) {
        sectionBar_->openGroup(target->group);
        sectionBar_->pressButton(target->button);
    }
    return false;
}

void TMainForm::activateFrame(int frameId, bool fromHistory)
{
    // An unknown id, or the section already shown (compared by object name), is a no-op, so a
    // second click records no history and does not reactivate the frame.
    TChildFrame* target = frames_.value(frameId);
    if (!target || target->objectName() == active_.name)
        return;
    if (!activeSectionCanLeave())
        return;
    // Order matters here. The previous frame is deactivated before the stack changes. History is
    // recorded before the Back/Forward update so Back enables. Settings are re-applied before the
    // frame's activate, so it runs with current settings.
    WaitCursor hourglass;
    active_.switching = true;
    if (active_.deactivateHandler)
        active_.deactivateHandler();
    client_->setCurrentWidget(target);
    attached_ = target;
    active_.name = target->objectName();
    active_.id = frameId;
    if (!fromHistory)
        history_.record(frameId);
    updateNavigationActions();
    reapplySettings();
    // Both lambdas hold the target pointer. The stored deactivateHandler is what the next
    // activateFrame calls on this frame when it leaves.
    active_.activateHandler = [target] { target->activate(); };
    active_.activateHandler();
    // The register always opens its group, but its button is pressed only when the hook reports
    // that the register opened with a filter.
    if (frameId == FrameId::Transactions) {
        sectionBar_->openGroup(GroupTag::Transactions);
        if (hooks_.transactionsOpenedWithFilter && hooks_.transactionsOpenedWithFilter())
            sectionBar_->pressButton(MainAction::Transactions);
    }
    active_.deactivateHandler = [target] { target->deactivate(); };
    active_.switching = false;
    // The hook is told after the switching flag is cleared.
    if (hooks_.sectionShown)
        hooks_.sectionShown(frameId);
}

// 0 stands for the empty section. It goes straight to activateFrame, without pressing any button.
void TMainForm::showSectionById(int frameId)
{
    if (frameId == 0)
        activateFrame(FrameId::Dummy);
    else
        showSection(frameId);
}

// The flag is true only for the synchronous close() call, so a later close asks the exit question
// again.
void TMainForm::closeWithoutQuestion()
{
    closeUnattended_ = true;
    close();
    closeUnattended_ = false;
}

void TMainForm::showSection(int frameId)
{
    // The leave check comes before any button is pressed, so a refusal does not press the target's
    // button. It is skipped when the target is already attached, since activateFrame then does
    // nothing.
    if (frames_.value(frameId) != attached_ && !activeSectionCanLeave())
        return;
    if (const auto target = HistoryTarget::forFrame(frameId)) {
        sectionBar_->openGroup(target->group);
        sectionBar_->pressButton(target->button);
    }
    activateFrame(frameId);
}

bool TMainForm::goBack()
{
    // History moves only after the leave is allowed. If the entry reached is 0, the position has
    // still moved and the actions are updated, but nothing is shown and false is returned.
    if (!history_.canGoBack() || !activeSectionCanLeave())
        return false;
    const int id = history_.goBack();
    updateNavigationActions();
    if (id == 0)
        return false;
    landOnHistoryEntry(id);
    return true;
}

bool TMainForm::goForward()
{
    if (!history_.canGoForward() || !activeSectionCanLeave())
        return false;
    const int id = history_.goForward();
    updateNavigationActions();
    if (id == 0)
        return false;
    landOnHistoryEntry(id);
    return true;
}

// The loans section presses the general Mortgage button, then restores the last loan from the
// hooks, and a last loan of 0 leaves currentMortgage unchanged. fromHistory true keeps the entry
// from being recorded again.
void TMainForm::landOnHistoryEntry(int frameId)
{
    const auto target = HistoryTarget::forFrame(frameId);
    if (!target)
        return; // the empty section and unknown ids are passed over
    sectionBar_->openGroup(target->group);
    if (frameId == FrameId::Mortgages) {
        sectionBar_->pressButton(MainAction::Mortgage);
        if (hooks_.lastLoanId) {
            const int last = hooks_.lastLoanId();
            if (last != 0) {
                Settings::instance().currentMortgage = last;
                if (hooks_.positionLoanList)
                    hooks_.positionLoanList(last);
            }
        }
    } else {
        sectionBar_->pressButton(target->button);
    }
    activateFrame(frameId, true);
}

void TMainForm::updateNavigationActions()
{
    (*actions_)[MainAction::NavBack]->setEnabled(history_.canGoBack());
    (*actions_)[MainAction::NavForward]->setEnabled(history_.canGoForward());
}

// ---- re-applying settings

void TMainForm::reapplySettings()
{
    // The section's part comes from hooks_.reapplySection by frame id. A missing entry gives an
    // empty handler, which is skipped.
    if (attached_) {
        if (const auto part = hooks_.reapplySection.value(active_.id))
            part(attached_);
    }
    applyCommonSettings();
}

void TMainForm::applyCommonSettings()
{
    const Settings& s = Settings::instance();
    const bool demo = ProcessState::instance().demoMode;
    // Demo mode shows every group and the Categories menu, whatever the settings say.
    sectionBar_->setGroupVisible(GroupTag::Loans, demo || s.showLoans);
    sectionBar_->setGroupVisible(GroupTag::Dashboards, demo || s.showNetWorth || s.showSavings);
    sectionBar_->setGroupVisible(GroupTag::Extra, demo || s.showNotes || s.showPasswords);
    menus_->setCategoriesMenuVisible(demo || s.useCustom1 || s.useCustom2);
    // The category commands carry the user's names of the two custom columns.
    const ParamList& params = ParamList::instance();
    // An empty custom name falls back to the fixed caption. A first custom column named "Stores"
    // makes Cat2 read "Stores".
    const auto follow = [this](MainAction command, const QString& custom, const QString& fixed, bool shown) {
        QAction* action = (*actions_)[command];
        action->setText(custom.isEmpty() ? fixed : custom);
        action->setVisible(shown);
    };
    follow(MainAction::Cat2, params.storedCustomName(1), QStringLiteral("Places"), demo || s.useCustom1);
    follow(MainAction::Cat3, params.storedCustomName(2), QStringLiteral("Categories"), demo || s.useCustom2);
    // Grid colours are applied once until colorsApplied_ is cleared, and never in demo mode. The
    // flag is set even when no hook is present.
    if (!colorsApplied_ && !demo) {
        if (hooks_.applyGridColors)
            hooks_.applyGridColors();
        colorsApplied_ = true;
    }
}

// Ids not listed always exist.
bool TMainForm::sectionExists(int frameId) const
{
    const Settings& s = Settings::instance();
    switch (frameId) {
    case FrameId::AccountsInvestment: return s.showInvestments;
    case FrameId::Mortgages: return s.showLoans;
    case FrameId::DashboardByMonth:
    case FrameId::DashboardByYear: return s.showSavings;
    case FrameId::NetWorth: return s.showNetWorth;
    case FrameId::Notes: return s.showNotes;
    case FrameId::Passwords: return s.showPasswords;
    default: return true;
    }
}

// When the dialog was accepted, the colour flag is reset if needed and settings are re-applied. Of
// the two refresh hooks, only the one for the shown section runs.
void TMainForm::afterOptions(const OptionsOutcome& outcome)
{
    // Colours restored to their defaults stay in force even when the dialog was cancelled.
    if (!outcome.accepted) {
        if (outcome.colorsChanged) {
            colorsApplied_ = false;
            reapplySettings();
        }
        return;
    }
    if (outcome.colorsChanged)
        colorsApplied_ = false;
    reapplySettings();
    if (outcome.refreshTransactions) {
        if (active_.id == FrameId::Transactions && hooks_.optionsRefreshTransactions)
            hooks_.optionsRefreshTransactions();
        if (active_.id == FrameId::NetWorth && hooks_.optionsRefreshNetWorth)
            hooks_.optionsRefreshNetWorth();
    }
    if (outcome.sectionsChanged) {
        sectionBar_->rebuild();
        // If the user turns off Notes while Notes is shown, the window moves to the budget
        // section. With nothing shown yet, nothing is replaced.
        if (!active_.name.isEmpty() && !sectionExists(active_.id))
            showSection(FrameId::BudgetTemplate);
    }
}

// ---- messages from the synchronisation thread

void TMainForm::onTransactionsArrived()
{
    // Both messages are dropped unless the register is the shown section.
    if (active_.id == FrameId::Transactions && hooks_.transactionsArrived)
        hooks_.transactionsArrived();
}

void TMainForm::onNamesArrived()
{
    if (active_.id == FrameId::Transactions && hooks_.namesArrived)
        hooks_.namesArrived();
}
