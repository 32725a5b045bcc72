#pragma once
#include <QSet>
#include <QString>
#include <QStringList>

// The three kinds of accounts and the names of their amount columns in TRANSACTIONS.
// An account's slot (ACORDERINGRID, 1..30 within its kind) is also the number of its pair of
// amount columns: "TR" + kind letter + "ACC" + two-digit slot + "DEBAA" (increase) or "CREAA"
// (decrease), for example TRDACC07DEBAA. Column names are only ever built here, from a kind and
// a checked slot, never from outside text.
enum class AccountKind { Debit, Credit, Investment };

namespace AccountKinds {

inline constexpr int SlotCount = 30;

// "1", "2", "3": ACCOUNTS.ACTYPE and the PTYPE of the slot procedures.
QString code(AccountKind kind);
// "D", "C", "I": the letter in the amount column names.
QString letter(AccountKind kind);
// The kind of an ACTYPE code; false when the code is none of the three.
bool fromCode(const QString& code, AccountKind* kind);

// "TRDACC07": the prefix the accounts sections hand to the register. Throws DbError for a slot
// outside 1..30.
QString columnPrefix(AccountKind kind, int slot);
QString debitColumn(AccountKind kind, int slot);  // ...DEBAA, the increase side
QString creditColumn(AccountKind kind, int slot); // ...CREAA, the decrease side

// All 180 amount columns in table order: debit slots 01..30 (DEBAA, CREAA), then credit cards,
// then investment accounts.
const QStringList& allAmountColumns();
// The amount columns among the names given, in table order.
QStringList amountColumnsAmong(const QSet<QString>& names);
// True for the name of one of the 180 amount columns.
bool isAmountColumn(const QString& field);

} // namespace AccountKinds
