/*
 * Creates one QAction per MainAction and owns them all as children of this object. The constructor
 * runs add for each id, which stores the action in actions_ under its id. Lookups through
 * operator[] or action() go through QHash::value, so an id never added gives a null pointer.
 * frameOf and commandOf translate between the fourteen section commands and frame ids in both
 * directions. buttonCaption turns a padded caption into the two-line text a section button shows.
 */
#include "shell/ui/main/MainActions.h"

#include "shell/ui/main/SectionCatalog.h"

#include <QAction>
#include <QRegularExpression>

MainActions::MainActions(QObject* parent)
    : QObject(parent)
{
    using A = MainAction;
    // Captions padded with runs of blanks, such as the Statements one, get their line break from
    // buttonCaption. Their hint is passed explicitly whenever the collapsed caption is not the
    // wanted tooltip.
    add(A::FOptions, "aFOptions", QStringLiteral("Options"));
    add(A::SyncAccount, "aSyncAccount", QStringLiteral("Mobile Client Sync"));
    add(A::Demo, "aDemo", QStringLiteral("Open Demo Database"));
    add(A::FExit, "aFExit", QStringLiteral("&Exit"));
    add(A::Help, "aHelp", QStringLiteral("Help"));
    add(A::GettingStarted, "aGettingStarted", QStringLiteral("Getting Started..."));
    add(A::TipOfTheDay, "aTipOfTheDay", QStringLiteral("Tip of the Day"));
    add(A::UpdateApp, "aUpdateApp", QStringLiteral("Check for Updates"));
    add(A::About, "aAbout", QStringLiteral("About..."));
    add(A::Cat2, "aCat2", QStringLiteral("Places"));
    add(A::Cat3, "aCat3", QStringLiteral("Categories"));
    add(A::BudgetTemplate, "aBudgetTemplate", QStringLiteral("Budget"), QStringLiteral("Monthly Estimated Budget"));
    add(A::Accounts, "aAccounts", QStringLiteral("Accounts"));
    add(A::Statements, "aStatements", QStringLiteral("    Statement     Import "), QStringLiteral("Statement Import"));
    add(A::Transactions, "aTransactions", QStringLiteral("Transactions"));
    add(A::BalanceSheet, "aBalanceSheet", QStringLiteral(" Budget   Dashboard"), QStringLiteral("Budget Dashboard"));
    add(A::RecurTransactions, "aRecurTransactions", QStringLiteral("Scheduled Transactions"));
    add(A::InvAccounts, "aInvAccounts", QStringLiteral("Investment Accounts"));
    add(A::Notes, "aNotes", QStringLiteral("Notes"));
    add(A::Passwords, "aPasswords", QStringLiteral("    Password     Vault"),
        QStringLiteral("Stores passwords securely in encrypted local database"));
    add(A::NetWorth, "aNetWorth", QStringLiteral("Net Worth"));
    add(A::MonthToMonth, "aMonthToMonth", QStringLiteral("     Savings       By Month"),
        QStringLiteral("Month-to-Month Budget Review"));
    add(A::YearToYear, "aYearToYear", QStringLiteral("     Savings       By Year"),
        QStringLiteral("Year-to-Year Budget Review"));
    add(A::MortgageAdd, "aMortgageAdd", QStringLiteral("Add Loan"));
    add(A::Mortgage, "aMortgage", QStringLiteral("New Mortgage"));
    add(A::Dummy, "aDummy", QStringLiteral("Dummy"));
    // add returns the new action, so its shortcut is set on the same line.
    add(A::NavBack, "aNavBack", QStringLiteral("Back"), QStringLiteral("Back (Alt + Left Arrow)"))
        ->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    add(A::NavForward, "aNavForward", QStringLiteral("Forward"), QStringLiteral("Forward (Alt + Right Arrow)"))
        ->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    add(A::HelpKey, "aHelpKey", QStringLiteral("Help"))->setShortcut(QKeySequence(Qt::Key_F1));
    // The context lets these three shortcuts fire from any widget of the window the actions are
    // added to.
    for (QAction* a : {action(A::NavBack), action(A::NavForward), action(A::HelpKey)})
        a->setShortcutContext(Qt::WindowShortcut);
}

// When hint is empty, the tooltip is the caption with its runs of whitespace collapsed: " Budget
// Dashboard" gives "Budget Dashboard". A mnemonic such as "&Exit" is kept as it is. A second add
// with the same id replaces the hash entry, and the earlier action stays a child of this object.
QAction* MainActions::add(MainAction id, const char* name, const QString& caption, const QString& hint)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(hint.isEmpty() ? caption.simplified() : hint);
    a->setStatusTip(a->toolTip());
    actions_.insert(id, a);
    return a;
}

// MortgageAdd, NavBack, the menu commands and any id not listed give 0.
int MainActions::frameOf(MainAction id)
{
    switch (id) {
    case MainAction::BudgetTemplate: return FrameId::BudgetTemplate;
    case MainAction::Accounts: return FrameId::Accounts;
    case MainAction::Statements: return FrameId::Statement;
    case MainAction::Transactions: return FrameId::Transactions;
    case MainAction::BalanceSheet: return FrameId::BalanceSheet;
    case MainAction::RecurTransactions: return FrameId::Recurring;
    case MainAction::InvAccounts: return FrameId::AccountsInvestment;
    case MainAction::Notes: return FrameId::Notes;
    case MainAction::Passwords: return FrameId::Passwords;
    case MainAction::NetWorth: return FrameId::NetWorth;
    case MainAction::MonthToMonth: return FrameId::DashboardByMonth;
    case MainAction::YearToYear: return FrameId::DashboardByYear;
    case MainAction::Mortgage: return FrameId::Mortgages;
    case MainAction::Dummy: return FrameId::Dummy;
    default: return 0;
    }
}

// Linear search over the same fourteen commands frameOf maps. It returns the first command whose
// frame equals frameId, or nullopt when none does.
std::optional<MainAction> MainActions::commandOf(int frameId)
{
    for (MainAction a : {MainAction::BudgetTemplate, MainAction::Accounts, MainAction::Statements,
                         MainAction::Transactions, MainAction::BalanceSheet, MainAction::RecurTransactions,
                         MainAction::InvAccounts, MainAction::Notes, MainAction::Passwords, MainAction::NetWorth,
                         MainAction::MonthToMonth, MainAction::YearToYear, MainAction::Mortgage, MainAction::Dummy}) {
        if (frameOf(a) == frameId)
            return a;
    }
    return std::nullopt;
}

QString buttonCaption(const QString& actionCaption)
{
    // The expression matches two or more spaces that have a non-blank on both sides, and it is
    // compiled once because it is static. Trimming first removes the outer padding. For example, "
    // Statement     Import " becomes "Statement     Import" and then "Statement\nImport". Single
    // spaces, as in "Scheduled Transactions", leave the caption on one line.
    static const QRegularExpression wideGap(QStringLiteral("(?<=\\S) {2,}(?=\\S)"));
    QString text = actionCaption.trimmed();
    text.replace(wideGap, QStringLiteral("\n"));
    return text;
}
