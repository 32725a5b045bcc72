#pragma once
#include "reference/AccountKind.h"

#include <QString>

// The statements of the three account lists (qAccountsDebit, qAccountsCredit,
// qAccountsInvestment). Each list shows one kind in slot order, with the current balance TRBAL
// taken from the balance view in one pass over the transactions. Posts are not re-read: the
// handlers re-open the list when a balance may have changed.
namespace AccountStatements {

QString select(AccountKind kind);
// Writes the kind as the list's own; no slot (ACORDERINGRID null) means after the last account.
QString insert(AccountKind kind);
// Neither the kind nor the slot (moves go through UPDOWN_ACCOUNT and CHANGEGRIDORDER) nor the
// statement import's bookkeeping is written here.
QString update();
QString remove();

} // namespace AccountStatements
