#pragma once
#include "reference/AccountKind.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Dataset;

// The account lists one accounts section works on (debit accounts and credit cards, or the
// investment accounts) and the steps of the section that need no window: opening them when the
// section is shown, leaving them when it is left, moving an account, and the shared state of
// both sections (the armed balance cell, the titles of the group columns).
class AccountsSectionLists
{
public:
    explicit AccountsSectionLists(QList<AccountKind> kinds);

    const QList<AccountKind>& kinds() const { return kinds_; }
    // The data module's list of a kind (nullptr without an open data module).
    static Dataset* list(AccountKind kind);

    // Shown: the currency list, the section's lists without any filter left on them, and the
    // default-currency parameter.
    void open();
    // Left: a new row nothing was typed into disappears, pending edits are posted, the lists,
    // the parameter and the currency list are closed, and the account names are handed to the
    // mobile-client names. A post the database refuses has shown its message; the edit is then
    // dropped so that the section can be left.
    void leave();

    // Moves the current account of a kind's list one slot up or down with its amounts (see
    // AccountRecords::moveAccount). Returns the new slot, or 0 when nothing moved.
    int move(AccountKind kind, bool up);

    // A footer text of the current-balance column as a number: group separators ignored, an
    // empty text or ".00" is 0.
    static double totalFromFooter(const QString& text);

    // Whether the pointer rests on a balance cell that leads to the register; shared by both
    // sections, reset by every mouse move over an accounts grid.
    static bool& balanceArmed();

    // "Account Groups|" + each group's name, in group order. When the names were edited since
    // the titles were last read, they are read again (with the group list) and the generation
    // goes up, so that each section knows when to re-title its columns.
    static QStringList groupColumnTitles(int* generation = nullptr);

    // SYNC_ACCOUNTS_TO_TITLES, run each time an accounts section is left. The synchronisation
    // module installs the hook that runs it; without a hook it runs here when the database has
    // the procedure.
    static std::function<void()>& syncAccountsToTitlesHook();
    static void syncAccountsToTitles();

private:
    QList<AccountKind> kinds_;
    bool openedCurrencies_ = false;
    bool openedDefaultCurrency_ = false;
};
