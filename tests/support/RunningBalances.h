#pragma once
#include <QDate>
#include <QString>
#include <QVariantList>
#include <array>
#include <vector>

// The one definition of the running balances, worked out here from the amount columns and the
// accounts' opening balances, against which the stored balances are checked:
// - actual rows by date, order and key, then forecast rows the same way, form one sequence;
// - each kind's balance is its accounts' opening balances plus the net amounts (increase less
//   decrease) of its slots; a credit card's opening balance is the amount owed, so it enters the
//   card balance negated;
// - an opening balance counts on its date, before the rows of that day (without a date: from the
//   start); a forecast row counts those dated up to the later of its own date and the last
//   actual row's date;
// - reimbursements and special projects are minus the debit and card net of rows of type letter
//   "R" and "S";
// - every balance is kept to cents.
namespace RunningBalances {

enum Balance { Debit, Credit, OnHand, Reimbursement, Special, Investment, BalanceCount };

struct Row
{
    int id = 0;
    QString st;
    QDate date;
    int order = 0;
    std::array<QVariant, BalanceCount> stored;
    std::array<double, BalanceCount> expected{};
    int marks = 0;        // TRRECALC + TRRECALCSOFT
    qint64 version = 0;   // RDB$RECORD_VERSION: a row written again has another
};

// The rows the definition reads: every actual and forecast row (key, kind, date, order, type
// letter, stored balances, marks, record version, the 180 amount columns) and every account's
// opening balance.
QString select();
// The balance sequence of the rows of select(), each with the balances the definition gives it.
std::vector<Row> sequence(const std::vector<QVariantList>& rows);
// Every stored balance of every row equals the definition's.
void expect(const std::vector<QVariantList>& rows);

} // namespace RunningBalances
