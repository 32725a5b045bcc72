/*
 * Builds the register's account column plan from the ACCOUNTS table. read fetches one kind's
 * accounts in ACORDERINGRID order, pairs lays them onto one pair per slot with a title and
 * visibility, and shownColumns turns the visible pairs into amount column names. ordinal and
 * pairOf map the other way.
 */
#include "transactions/register/AccountColumns.h"

#include "store/DataModule.h"
#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"

#include <QSet>

namespace AccountColumns {

std::vector<RegisterAccount> read(Tdm& module, AccountKind kind)
{
    DbStatement statement(module.trRead(),
                          QStringLiteral("SELECT ACID, ACNAME, ACORDERINGRID, ACGROUP1, ACGROUP2, ACGROUP3, ACGROUP4, ACGROUP5\n"
                                         "FROM ACCOUNTS WHERE ACTYPE = :kind ORDER BY ACORDERINGRID"));
    statement.bind(QStringLiteral("kind"), AccountKinds::code(kind));
    std::vector<RegisterAccount> accounts;
    auto cursor = statement.open();
    while (cursor->fetch()) {
        RegisterAccount account;
        account.id = cursor->value(0).toInt();
        account.name = cursor->value(1).toString();
        account.slot = cursor->value(2).toInt();
        // Only a stored 1 counts as membership; any other value, including null, leaves the
        // account out of that group.
        for (int g = 0; g < 5; ++g)
            account.inGroup[g] = cursor->value(3 + g).toInt() == 1;
        accounts.push_back(account);
    }
    return accounts;
}

std::vector<AccountPair> pairs(AccountKind kind, const std::vector<RegisterAccount>& accounts, int group)
{
    std::vector<AccountPair> result;
    // Every slot starts hidden and untitled, so a slot that no account fills stays that way.
    for (int slot = 1; slot <= AccountKinds::SlotCount; ++slot)
        result.push_back(AccountPair{kind, slot, QString(), false});
    int blanks = 0;
    for (const RegisterAccount& account : accounts) {
        // Accounts whose slot lies outside 1 .. SlotCount are skipped. If two accounts share a
        // slot, the later one overwrites the earlier.
        if (account.slot < 1 || account.slot > AccountKinds::SlotCount)
            continue;
        AccountPair& pair = result[static_cast<size_t>(account.slot - 1)];
        pair.title = account.name;
        if (account.name == BlankName)
            pair.title = BlankName + QString::number(++blanks);
        // A group outside 0 .. 4 that is not NoGroup hides the pair.
        pair.shown = group == NoGroup || (group >= 0 && group < 5 && account.inGroup[group]);
    }
    return result;
}

QStringList shownColumns(const std::vector<AccountPair>& pairs)
{
    QSet<QString> shown;
    for (const AccountPair& pair : pairs) {
        if (pair.shown)
            shown << pair.debitField() << pair.creditField();
    }
    // The set drops duplicates and order; the order of the result comes from amountColumnsAmong.
    return AccountKinds::amountColumnsAmong(shown);
}

int ordinal(AccountKind kind, int slot)
{
    switch (kind) {
    case AccountKind::Debit: return slot;
    // For example, credit slot 2 gives 32.
    case AccountKind::Credit: return 30 + slot;
    case AccountKind::Investment: return 64 + slot;
    }
    return 0;
}

bool pairOf(const QString& field, AccountKind* kind, int* slot)
{
    if (!AccountKinds::isAmountColumn(field))
        return false;
    // For "TRCACC02CREAA", the third character 'C' gives Credit and characters 7-8, "02", give
    // slot 2. Any letter other than D or C is read as investment.
    const QChar letter = field.at(2);
    *kind = letter == QLatin1Char('D') ? AccountKind::Debit
          : letter == QLatin1Char('C') ? AccountKind::Credit
                                       : AccountKind::Investment;
    *slot = field.mid(6, 2).toInt();
    return true;
}

} // namespace AccountColumns
