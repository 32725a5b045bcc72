#pragma once
class QDate;

// Fiscal years are named by the calendar year in which they end and begin in the month
// given by the parameter YearBegins (1 means the calendar year).
class FiscalYear
{
public:
    // A YearBegins outside 1..12 is taken as 1.
    static int of(int year, int month, int yearBegins);
    static int of(const QDate& date, int yearBegins);
};
