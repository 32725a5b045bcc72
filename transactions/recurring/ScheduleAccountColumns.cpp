/*
 * Reads the accounts of each kind from ACCOUNTS in grid order and lays out the schedule grid's
 * increase/decrease column pairs from them.
 */
#include "transactions/recurring/ScheduleAccountColumns.h"

#include "store/DataModule.h"
#include "store/db/DbStatement.h"

namespace ScheduleAccountColumns {

QList<Pair> plan(const AccountsByKind& accounts, bool groupsInUse, int group)
{
    QList<Pair> pairs;
    // Clamping keeps the index inside the five group flags; for example, group 7 uses flag 4 and
    // -1 uses flag 0.
    const int selected = std::clamp(group, 0, 4);
    for (AccountKind kind : {AccountKind::Debit, AccountKind::Credit, AccountKind::Investment}) {
        const QList<Account> ofKind = accounts.value(kind);
        // Blank numbering restarts for each kind: two blank debit accounts become "<Blank>1" and
        // "<Blank>2", and the first blank credit card is again "<Blank>1".
        int blanks = 0;
        for (int slot = 1; slot <= AccountKinds::SlotCount; ++slot) {
            Pair pair;
            pair.kind = kind;
            pair.slot = slot;
            // Slots past the kind's account count stay empty pairs with no name that are not
            // shown, and accounts past SlotCount get no pair.
            if (slot <= ofKind.size()) {
                const Account& account = ofKind[slot - 1];
                pair.name = account.name;
                if (account.name == QLatin1String(BlankName))
                    pair.name += QString::number(++blanks);
                pair.shown = !groupsInUse || account.groups[static_cast<size_t>(selected)];
            }
            pairs.append(pair);
        }
    }
    return pairs;
}

AccountsByKind read(Tdm& module)
{
    AccountsByKind accounts;
    DbStatement statement(module.trRead(),
                          QStringLiteral("SELECT ACTYPE, ACNAME, ACGROUP1, ACGROUP2, ACGROUP3, ACGROUP4, ACGROUP5 "
                                         "FROM ACCOUNTS ORDER BY ACTYPE, ACORDERINGRID"));
    auto cursor = statement.open();
    while (cursor->fetch()) {
        AccountKind kind;
        // Rows whose ACTYPE is not a known kind code are skipped.
        if (!AccountKinds::fromCode(cursor->value(0).toString(), &kind))
            continue;
        Account account;
        account.name = cursor->value(1).toString();
        for (int g = 0; g < 5; ++g)
            account.groups[static_cast<size_t>(g)] = cursor->value(2 + g).toInt() == 1;
        accounts[kind].append(account);
    }
    return accounts;
}

} // namespace ScheduleAccountColumns
