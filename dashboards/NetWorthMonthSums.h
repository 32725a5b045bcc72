#pragma once

class Tdm;

// The monthly sums the net worth and the savings dashboards read instead of every transaction
// (MONTH_ACCOUNT_SUMS, MONTH_CATEGORY_SUMS). A trigger notes the month of every row written;
// refresh brings the noted months up to date.
namespace MonthSums {

// Works the noted months out again in a snapshot transaction of its own, so that it forgets only
// the notes of the rows it has read; a row written meanwhile keeps its note. A database error
// is shown and thrown on.
void refresh(Tdm& module);

} // namespace MonthSums
