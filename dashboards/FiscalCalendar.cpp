/*
 * Maps calendar months and fiscal months to each other for one starting month, using modular
 * arithmetic rather than a month table, and names fiscal months 13 and beyond only in captions.
 */
#include "dashboards/FiscalCalendar.h"

#include <QStringList>

// A start outside 1..12 falls back to January, so every formula below can rely on a valid month.
FiscalCalendar::FiscalCalendar(int yearBegins) : yearBegins_(yearBegins >= 1 && yearBegins <= 12 ? yearBegins : 1) {}

int FiscalCalendar::fiscalYearOf(int year, int month) const
{
    return yearBegins_ != 1 && month >= yearBegins_ ? year + 1 : year;
}

int FiscalCalendar::calendarMonthOf(int fiscalMonth) const
{
    // Example with the year beginning in July: fiscal month 1 gives (1 + 7 - 2) % 12 + 1 = 7, and
    // fiscal month 7 gives 1. fiscalMonthOf reverses this and takes 7 back to 1.
    return (fiscalMonth + yearBegins_ - 2) % 12 + 1;
}

int FiscalCalendar::calendarYearOf(int fiscalYear, int fiscalMonth) const
{
    const int month = calendarMonthOf(fiscalMonth);
    return yearBegins_ != 1 && month >= yearBegins_ ? fiscalYear - 1 : fiscalYear;
}

int FiscalCalendar::fiscalMonthOf(int month) const
{
    return (month - yearBegins_ + 12) % 12 + 1;
}

QString FiscalCalendar::monthName(int month)
{
    static const QStringList names = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};
    return month >= 1 && month <= 12 ? names[month - 1] : QString();
}

QString FiscalCalendar::groupCaption(int fiscalMonth) const
{
    return fiscalMonth == 13 ? QStringLiteral("Year Total") : monthName(calendarMonthOf(fiscalMonth));
}

std::pair<FiscalCalendar::MonthRange, FiscalCalendar::MonthRange> FiscalCalendar::monthsOf(int fiscalYear) const
{
    if (yearBegins_ == 1)
        return {MonthRange{fiscalYear, 1, 12}, MonthRange{}};
    // Example with July as the start: fiscal year 2024 is July to December 2023 plus January to
    // June 2024.
    return {MonthRange{fiscalYear - 1, yearBegins_, 12}, MonthRange{fiscalYear, 1, yearBegins_ - 1}};
}
