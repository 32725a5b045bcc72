#pragma once
#include <QDate>
#include <QStringList>

// The register's date window, chosen in "Show Last:". "All" is a real early date bound like any
// other, so that no row is ever left out for want of a value.
namespace DateWindow {

inline constexpr int AllIndex = 9; // the default of "Transactions Filter Date From"

// "1 Month" .. "All", in the drop-down's order.
const QStringList& choices();
// The first date shown for a choice; an index out of range means "All".
QDate from(int index, const QDate& today);
// The last date shown: fifty years from today.
QDate thru(const QDate& today);
// The date that stands for "all dates".
QDate earliest();

} // namespace DateWindow
