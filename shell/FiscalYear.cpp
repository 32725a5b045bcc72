/*
 * Names a month's fiscal year by the year it ends in: with yearBegins 7, June 2026 gives 2026 and
 * July 2026 gives 2027.
 */
#include "shell/FiscalYear.h"

#include <QDate>

int FiscalYear::of(int year, int month, int yearBegins)
{
    if (yearBegins <= 1 || yearBegins > 12)
        return year;
    return month < yearBegins ? year : year + 1;
}

int FiscalYear::of(const QDate& date, int yearBegins)
{
    return of(date.year(), date.month(), yearBegins);
}
