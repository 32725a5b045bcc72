#pragma once
#include "transactions/register/TransactionsGroup.h"

#include <QDate>
#include <QString>

class Dataset;

// The register is shown from its last row, so it opens on its last rows and reads the rest behind
// them (Dataset::setTailFirst): the first read starts at the date of about the last few screens'
// first row or, with subtotals, at the start of that row's period, so that every period read has all
// its rows and its subtotal rows are the ones the whole read makes. A register of fewer rows is
// read at once.
namespace RegisterTail {

// Rows of the first read: a few screens, so that paging up from the end meets rows at once.
inline constexpr int FirstRows = 300;

// Where the first read may start for a date: the first day of its month with monthly subtotals,
// its Monday with weekly ones alone, the date itself without subtotals.
QDate periodStart(const QDate& date, const SubtotalChoice& subtotals);

// The text of the register's date-window line for the first read (its start moved up to the
// tail's) with its value set, or nothing for a read at once.
QString condition(Dataset& records, const SubtotalChoice& subtotals, int firstRows = FirstRows);

} // namespace RegisterTail
