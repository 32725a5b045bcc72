// What the main window's commands do.
#include "shell/ui/main/MainForm.h"

#include "shell/Settings.h"
#include "shell/ui/about/AboutBox.h"
#include "shell/ui/about/TipOfTheDayForm.h"
#include "shell/ui/framework/Messages.h"
#include "shell/ui/main/HelpLauncher.h"
#include "shell/ui/main/SectionBar.h"
#include "shell/ui/main/SectionCatalog.h"

#include <QAction>
#include <QApplication>

namespace {

// Commands run from the event loop: an error is shown instead of escaping into it.
void guarded(const std::function<void()>& command)
{
    // catch (...) takes any exception, including non-standard ones, and hands it to
    // ShowEscapedError, so nothing propagates out of a slot into Qt's event loop.
    try {
        command();
    } catch (...) {
        ShowEscapedError(std::current_exception());
    }
}

} // namespace

// Runs after buildWindow, which created actions_ and sectionBar_.
void TMainForm::connectCommands()
{
    using A = MainAction;
    // Each connection owns a copy of its handler. Using this as the context object breaks the
    // connection when the form is destroyed.
    const auto on = [this](MainAction id, std::function<void()> handler) {
        connect((*actions_)[id], &QAction::triggered, this, [handler = std::move(handler)] { guarded(handler); });
    };
    // The returned lambda refers to the hook member itself, not to a copy. It reads the hook when
    // triggered, so a hook assigned after this call still runs, and an empty one does nothing.
    const auto hook = [](const std::function<void()>& h) {
        return [&h] {
            if (h)
                h();
        };
    };

    on(A::FOptions, [this] { onOptions(); });
    on(A::SyncAccount, hook(hooks_.showSyncAccount));
    on(A::Demo, [this] { switchDemoDatabase(); });
    on(A::FExit, [this] { close(); });
    on(A::Help, [] { HelpLauncher::open(QString::fromLatin1(HelpLauncher::TopicIntro)); });
    on(A::GettingStarted, [] { HelpLauncher::open(QString::fromLatin1(HelpLauncher::TopicGettingStarted)); });
    on(A::HelpKey, [] { HelpLauncher::open(QString::fromLatin1(HelpLauncher::TopicIntroducing)); });
    on(A::TipOfTheDay, [this] { onTipOfTheDay(); });
    on(A::UpdateApp, hook(hooks_.checkForUpdates));
    on(A::About, [this] { onAbout(); });
    on(A::Cat2, [this] { onCategories(1); });
    on(A::Cat3, [this] { onCategories(2); });
    on(A::NavBack, [this] { goBack(); });
    on(A::NavForward, [this] { goForward(); });
    // All fifteen section commands go through runSectionCommand, which treats Transactions,
    // Passwords, Mortgage and MortgageAdd specially.
    for (A command : {A::BudgetTemplate, A::Accounts, A::Statements, A::Transactions, A::BalanceSheet,
                      A::RecurTransactions, A::InvAccounts, A::Notes, A::Passwords, A::NetWorth, A::MonthToMonth,
                      A::YearToYear, A::MortgageAdd, A::Mortgage, A::Dummy})
        on(command, [this, command] { runSectionCommand(command); });
    // Commands whose part of the program is not in this version are shown disabled, saying why.
    const std::pair<MainAction, bool> available[] = {
        {A::FOptions, bool(hooks_.showOptions)},
        {A::SyncAccount, bool(hooks_.showSyncAccount)},
        {A::Demo, bool(hooks_.toggleDemo)},
        {A::UpdateApp, bool(hooks_.checkForUpdates)},
        {A::Cat2, bool(hooks_.showCategories)},
        {A::Cat3, bool(hooks_.showCategories)},
    };
    for (const auto& [command, present] : available) {
        if (present)
            continue;
        QAction* action = (*actions_)[command];
        action->setEnabled(false);
        action->setToolTip(QString::fromLatin1(NotAvailableHint));
        action->setStatusTip(QString::fromLatin1(NotAvailableHint));
    }
    // Loan choices from the section bar are wrapped in guarded as well.
    connect(sectionBar_, &SectionBar::loanChosen, this, [this](int loanId) { guarded([this, loanId] { onLoanChosen(loanId); }); });
}

void TMainForm::runSectionCommand(MainAction command)
{
    switch (command) {
    case MainAction::Transactions:
        // The filters are cleared before the switch, so the register opens through the command
        // without them.
        if (hooks_.clearTransactionFilters)
            hooks_.clearTransactionFilters();
        activateFrame(FrameId::Transactions);
        break;
    case MainAction::Passwords: onPasswords(); break;
    case MainAction::Mortgage: onMortgage(); break;
    case MainAction::MortgageAdd: onMortgageAdd(); break;
    default: activateFrame(MainActions::frameOf(command)); break;
    }
}

void TMainForm::onOptions()
{
    // The hook's outcome goes straight to afterOptions.
    if (hooks_.showOptions)
        afterOptions(hooks_.showOptions());
}

void TMainForm::onCategories(int tab)
{
    // A false return from showCategories skips the rest. Restore's destructor returns the cursor
    // even if categoriesAccepted throws.
    if (!hooks_.showCategories || !hooks_.showCategories(tab))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore
    {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    if (hooks_.categoriesAccepted)
        hooks_.categoriesAccepted();
}

void TMainForm::onPasswords()
{
    // A hook that refuses keeps the vault closed. Without a hook, the section opens directly.
    if (hooks_.openPasswordVault && !hooks_.openPasswordVault())
        return;
    activateFrame(FrameId::Passwords);
}

void TMainForm::onMortgage()
{
    Settings& settings = Settings::instance();
    // The pressed loan counts only after the first show. Before that, the stored currentMortgage
    // decides, and 0 opens the empty section.
    if (firstShowDone_) {
        if (const int pressed = sectionBar_->pressedLoan()) {
            if (hooks_.positionLoanList)
                hooks_.positionLoanList(pressed);
            settings.currentMortgage = pressed;
        }
    }
    activateFrame(settings.currentMortgage != 0 ? FrameId::Mortgages : FrameId::Dummy);
}

void TMainForm::onLoanChosen(int loanId)
{
    // Triggering the command instead of calling onMortgage runs the same guarded path as a click
    // on the command.
    sectionBar_->pressLoan(loanId);
    (*actions_)[MainAction::Mortgage]->trigger();
}

void TMainForm::onMortgageAdd()
{
    if (!hooks_.insertLoan)
        return;
    // nullopt means nothing was inserted. An unnamed loan is shown as "New". currentMortgage is
    // set before the switch, and loanCount_ grows only after a successful insert.
    const std::optional<LoanEntry> inserted = hooks_.insertLoan();
    if (!inserted)
        return;
    LoanEntry loan = *inserted;
    if (loan.name.isEmpty())
        loan.name = QStringLiteral("New");
    sectionBar_->addLoan(loan);
    sectionBar_->pressLoan(loan.id);
    if (hooks_.positionLoanList)
        hooks_.positionLoanList(loan.id);
    Settings::instance().currentMortgage = loan.id;
    activateFrame(FrameId::Mortgages);
    ++loanCount_;
    if (hooks_.loanAdded)
        hooks_.loanAdded(loan.id);
}

void TMainForm::onTipOfTheDay()
{
    // Both dialogs are modal and live on the stack, and exec blocks until they close.
    TTipOfTheDayForm dialog(this);
    dialog.exec();
}

void TMainForm::onAbout()
{
    TAboutBox box(this);
    box.exec();
}
