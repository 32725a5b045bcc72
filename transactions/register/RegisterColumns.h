#pragma once
#include <QString>
#include <QStringList>

// The fixed column layout of the register and forecast grids: positions 0 .. 205, used by the
// rules that treat a block of columns alike (widths, dragging, footers).
//
//   0 .. 11     TRID, TRDATE, TRORDER, TRFY, TRPN, TRWEEK, TRTYPE, TRTYPEID ("Type"), TRCAT1
//               ("Budget"), TRCAT2 ("Place"), TRCAT3 ("Purpose"), TRRMK ("Comment")
//   12 .. 71    debit account slots 01 .. 30, DEBAA and CREAA each
//   72 .. 131   credit-card slots 01 .. 30
//   132 .. 139  TRBALDEB, TRBALCRE, TRBALANCE, TRBALREIM, TRBALSPEC, TRBALPROJREIM, TRBALPROJSPEC, TRBALPROJ
//   140 .. 199  investment slots 01 .. 30
//   200 .. 205  TRBALINV, TRBALTOTAL, TRBALPROJREIMINV, TRBALPROJSPECINV, TRBALPROJINV, TRACCAA
namespace RegisterColumns {

enum class Block { Fixed, Debit, Credit, Balances, Investment, Totals };

inline constexpr int Date = 1;
inline constexpr int Type = 7;
inline constexpr int Budget = 8;
inline constexpr int Place = 9;
inline constexpr int Purpose = 10;
inline constexpr int Comment = 11;
inline constexpr int FirstAccount = 12;
inline constexpr int FirstCredit = 72;
inline constexpr int FirstBalance = 132;
inline constexpr int FirstInvestment = 140;
inline constexpr int FirstTotal = 200;
inline constexpr int Count = 206;

// The fields in position order.
const QStringList& fields();
// Position of a field; -1 when it is not one of the grid's columns.
int positionOf(const QString& field);
Block blockOf(int position);
// Columns that are never shown: TRID, TRORDER, TRFY, TRPN, TRWEEK, TRTYPE, TRACCAA.
bool alwaysHidden(int position);
// The balance columns of positions 132 .. 139 and 200 .. 204.
const QStringList& balanceFields();

} // namespace RegisterColumns
