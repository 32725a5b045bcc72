#pragma once
#include "reference/AccountKind.h"

#include <QObject>
#include <array>
#include <map>

class Dataset;
class RecordSet;
class Tdm;

// The rules for writing account records, bound to the three account lists of the data module
// (qAccountsDebit, qAccountsCredit, qAccountsInvestment), and the slot moves.
//
// A new account takes the slot of the row it was inserted before (the accounts from there on move
// up one slot with their amount columns, in the database) or, appended, the slot after the last
// account; it starts with today's date and the default currency. A new row nobody typed into is
// dropped without a message when posted. After a post the lists that read balances are marked
// stale. At most 30 accounts of a kind: the database refuses the 31st (post through Tdm::post to
// get the message).
class AccountRecords : public QObject
{
    Q_OBJECT
public:
    AccountRecords(Tdm& module, Dataset* debit, Dataset* credit, Dataset* investment);
    ~AccountRecords() override;

    Dataset* list(AccountKind kind) const;
    // The kind a list shows; false for a record set that is none of the three lists.
    bool kindOf(const RecordSet& records, AccountKind* kind) const;

    // Per row of a kind's list (row 0 = the first account): whether that account's current
    // balance differs from 0 (an empty balance counts as 0), as last fetched. Only such balance
    // cells lead to the register.
    std::array<bool, AccountKinds::SlotCount> nonZeroBalanceFlags(AccountKind kind) const;
    bool hasNonZeroBalance(AccountKind kind, int row) const;

    // Moves the current account of the kind's list one slot up or down (UPDOWN_ACCOUNT), its
    // amount columns in every transaction with it. When it moved, the list is re-read with the
    // cursor on the account and accountsChanged is sent. Returns the new slot, or 0 when nothing
    // moved (the first account up, the last one down, an empty list): the list is not re-read.
    int moveAccount(AccountKind kind, bool up);
    // Moves the account in slot fromSlot to toSlot (CHANGEGRIDORDER), the accounts in between
    // shifting by one, each with its amount columns. Re-reads the list when it is open.
    void changeGridOrder(AccountKind kind, int fromSlot, int toSlot);
    // The current balance of the account in a slot (SP_BALANCE_BY_ACCOUNT).
    double balanceOf(AccountKind kind, int slot);

    // A new row of the list that nothing was typed into is cancelled (true when one was).
    bool discardUntouchedInsert(AccountKind kind);

    static const QString RecalculatingStatus; // status panel 3 while an account is posted
    static constexpr int NameLength = 60;     // ACNAME: longer names are cut with a notice

signals:
    // Accounts were added, moved or deleted: the transaction grids rebuild their account columns.
    void accountsChanged();

private:
    struct ListState
    {
        AccountKind kind = AccountKind::Debit;
        int rememberedSlot = 0;  // slot of the row a new one is inserted before
        bool newRow = false;     // the row being posted is a new one
        bool appended = false;   // the new row stands after the last row
        bool balanceChanged = false;
        bool titleChanged = false; // name or groups: the account columns of every grid change
    };

    void bind(Dataset* list, AccountKind kind);
    ListState& stateOf(const RecordSet& records);
    void beforeInsert(RecordSet& records);
    void onNewRecord(RecordSet& records);
    void beforePost(RecordSet& records);
    void afterPost(RecordSet& records);
    void afterCancel(RecordSet& records);
    void afterEdit(RecordSet& records);
    void afterDelete(RecordSet& records);
    void fieldChanged(RecordSet& records, const QString& field);
    void applyLabels(Dataset* list, AccountKind kind);
    QString defaultCurrency();

    Tdm& module_;
    std::map<const RecordSet*, ListState> lists_;
    Dataset* debit_;
    Dataset* credit_;
    Dataset* investment_;
};
