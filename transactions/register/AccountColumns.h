#pragma once
#include "reference/AccountKind.h"

#include <QString>
#include <vector>

class Tdm;

// One account as the register's column titles need it (qAccounts...Light).
struct RegisterAccount
{
    int id = 0;
    QString name;
    int slot = 0;
    bool inGroup[5] = {false, false, false, false, false};
};

// A pair of amount columns of the register.
struct AccountPair
{
    AccountKind kind = AccountKind::Debit;
    int slot = 0;
    QString title; // the account's name; "<Blank>" accounts numbered within their kind
    bool shown = false;
    QString debitField() const { return AccountKinds::debitColumn(kind, slot); }
    QString creditField() const { return AccountKinds::creditColumn(kind, slot); }
};

namespace AccountColumns {

inline const QString BlankName = QStringLiteral("<Blank>");
inline constexpr int NoGroup = -1;

// The accounts of a kind in slot order.
std::vector<RegisterAccount> read(Tdm& module, AccountKind kind);

// Every slot's pair of a kind: accounts in slot order titled with their names ("<Blank>" followed
// by a running number among the kind's blank accounts); a pair is shown when its account belongs
// to the group (0 .. 4), or to any group when group is NoGroup; slots without an account are
// hidden.
std::vector<AccountPair> pairs(AccountKind kind, const std::vector<RegisterAccount>& accounts, int group);

// The amount columns of the pairs shown, in table order: what the register reads.
QStringList shownColumns(const std::vector<AccountPair>& pairs);

// The account number the balance hint passes: debit slots 1 .. 30, credit cards 31 .. 60,
// investment accounts 65 .. 94.
int ordinal(AccountKind kind, int slot);

// The kind and slot of an amount column ("TRCACC02CREAA"); false for other fields.
bool pairOf(const QString& field, AccountKind* kind, int* slot);

} // namespace AccountColumns
