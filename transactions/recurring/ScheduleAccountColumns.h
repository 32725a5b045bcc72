#pragma once
#include "reference/AccountKind.h"

#include <QList>
#include <QMap>
#include <QString>
#include <array>

class Tdm;

// Which account amount columns the schedule grid shows and how they are titled. Every kind has
// 30 pairs of columns, one per slot; a pair is shown when its slot holds an account and, while
// account groups are in use, that account belongs to the selected group. A pair is titled with
// the account's name over "+" (increase) and "-" (decrease); accounts named "<Blank>" are
// numbered within their kind ("<Blank>1", "<Blank>2", ...).
namespace ScheduleAccountColumns {

inline constexpr char BlankName[] = "<Blank>";

struct Account
{
    QString name;
    std::array<bool, 5> groups{};
};
using AccountsByKind = QMap<AccountKind, QList<Account>>;

struct Pair
{
    AccountKind kind = AccountKind::Debit;
    int slot = 0;
    QString name;  // the account's title; empty for a slot without an account
    bool shown = false;
    QString debitField() const { return AccountKinds::debitColumn(kind, slot); }
    QString creditField() const { return AccountKinds::creditColumn(kind, slot); }
    QString debitTitle() const { return name + QStringLiteral("|+"); }
    QString creditTitle() const { return name + QStringLiteral("|-"); }
};

// The 90 pairs in grid order (debit slots, then credit cards, then investment accounts).
// group is 0..4.
QList<Pair> plan(const AccountsByKind& accounts, bool groupsInUse, int group);

// The accounts of each kind in slot order, as stored.
AccountsByKind read(Tdm& module);

} // namespace ScheduleAccountColumns
