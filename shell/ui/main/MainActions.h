#pragma once
#include <QHash>
#include <QObject>
#include <optional>

class QAction;

// The main window's commands. Menu items and section buttons are bound to them.
enum class MainAction {
    FOptions,
    SyncAccount,
    Demo,
    FExit,
    Help,
    GettingStarted,
    TipOfTheDay,
    UpdateApp,
    About,
    Cat2,
    Cat3,
    BudgetTemplate,
    Accounts,
    Statements,
    Transactions,
    BalanceSheet,
    RecurTransactions,
    InvAccounts,
    Notes,
    Passwords,
    NetWorth,
    MonthToMonth,
    YearToYear,
    MortgageAdd,
    Mortgage,
    Dummy,
    NavBack,    // Alt+Left, button bNavBack
    NavForward, // Alt+Right, button bNavForward
    HelpKey,    // F1
};

// Creates every command once, with its object name ("aTransactions"), caption (spaces that
// break a caption into two lines on a button included), hint and shortcut.
class MainActions : public QObject
{
    Q_OBJECT
public:
    explicit MainActions(QObject* parent);

    QAction* operator[](MainAction id) const { return actions_.value(id); }
    QAction* action(MainAction id) const { return actions_.value(id); }

    // The frame a section command activates, and the command of a frame.
    static int frameOf(MainAction id);
    static std::optional<MainAction> commandOf(int frameId);

private:
    QAction* add(MainAction id, const char* name, const QString& caption, const QString& hint = {});

    QHash<MainAction, QAction*> actions_;
};

// The caption as a section button shows it: a run of several blanks breaks the line.
QString buttonCaption(const QString& actionCaption);
