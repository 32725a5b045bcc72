#pragma once
#include <QString>

// "Filter by Cell Value": what a cell of the register grid filters by.
struct CellFilterDecision
{
    enum class Kind
    {
        ColumnFilter, // set the column's filter to filterText
        NonZero,      // show the rows with an amount in the account of accountPrefix
        Nothing,      // nothing to filter by (an empty cell, "Other" without a type filter)
        Unsupported,  // a column that takes no filter
    };
    Kind kind = Kind::Nothing;
    QString filterText;
    QString accountPrefix;

    static const QString UnsupportedMessage;
    static const QString OnlyMainGridMessage;

    // field: the cell's column; cellText: what the cell shows; typeFilter: the "Type" column's
    // filter text. A budget cell reading "Other" becomes "Other Income" or "Other Expenses" as the
    // type filter says (both when it names both, nothing when it names neither).
    static CellFilterDecision forCell(const QString& field, const QString& cellText, const QString& typeFilter);
};
