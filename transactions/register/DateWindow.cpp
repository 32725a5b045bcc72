/*
 * Maps the "Show Last:" choices to the first date shown, and gives a last date far ahead.
 */
#include "transactions/register/DateWindow.h"

namespace DateWindow {

const QStringList& choices()
{
    static const QStringList list{QStringLiteral("1 Month"),  QStringLiteral("3 Months"),
                                  QStringLiteral("6 Months"), QStringLiteral("1 Year"),
                                  QStringLiteral("2 Years"),  QStringLiteral("3 Years"),
                                  QStringLiteral("5 Years"),  QStringLiteral("From January 1st"),
                                  QStringLiteral("From the 1st of month"), QStringLiteral("All")};
    return list;
}

QDate earliest()
{
    return QDate(1, 1, 1); // the first date the database can hold
}

QDate from(int index, const QDate& today)
{
    static const int months[] = {1, 3, 6, 12, 24, 36, 60};
    // QDate::addMonths moves to the last valid day when the day is missing, so the 31st minus one
    // month can land on the 28th, 29th or 30th.
    if (index >= 0 && index < 7)
        return today.addMonths(-months[index]);
    if (index == 7)
        return QDate(today.year(), 1, 1);
    if (index == 8)
        return QDate(today.year(), today.month(), 1);
    // Index 9 ("All"), negative indexes and indexes past the end all get the earliest date.
    return earliest();
}

QDate thru(const QDate& today)
{
    return today.addYears(50);
}

} // namespace DateWindow
