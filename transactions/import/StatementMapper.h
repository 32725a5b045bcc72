#pragma once
#include "ColumnRoles.h"
#include "Statement.h"

#include <QDate>
#include <optional>
#include <vector>

// A statement line read through an account's column roles, date format and amount rules.
struct ParsedLine
{
    int id = 0;
    int fileLine = 0;
    std::optional<QDate> date;    // empty when it cannot be read (then flagged)
    std::optional<qint64> cents;  // signed: > 0 goes to "+" (increase), otherwise to "-"
    int orderInDate = 0;          // position within its run of consecutive lines of one date, from 1
    QString budget, place, purpose, comment; // texts of the mapped columns
    QString smartSource;
    QStringList problems;         // the reader's and the mapper's; a flagged line is never imported as is

    bool readable() const { return date.has_value() && cents.has_value(); }
    bool increase() const { return cents.value_or(0) > 0; }
    qint64 absoluteCents() const { return cents ? (*cents < 0 ? -*cents : *cents) : 0; }
};

// Applies the roles to the raw lines. The amount: the first amount column's text (an empty text
// counts as 0); when that gives 0 and there is a second amount column, the second column's text
// with the opposite side. "Reverse Amount column" swaps the sides of both.
class StatementMapper
{
public:
    struct Options
    {
        int dateFormatKey = 1;
        bool reverseAmount = false;
        QChar decimalSeparator = QLatin1Char('.');
        QDate reference = QDate::currentDate(); // for two-digit years
    };

    static std::vector<ParsedLine> map(const Statement& statement, const ColumnRoles& roles, const Options& options);
};
