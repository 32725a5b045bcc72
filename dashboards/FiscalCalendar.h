#pragma once
#include <QDate>
#include <QString>

// Fiscal years are named by the calendar year in which they end and begin in the month
// "YearBegins" (1..12). Fiscal month 13 stands for the whole fiscal year.
class FiscalCalendar
{
public:
    explicit FiscalCalendar(int yearBegins);

    int yearBegins() const { return yearBegins_; }
    // The fiscal year a calendar month belongs to.
    int fiscalYearOf(int year, int month) const;
    int fiscalYearOf(const QDate& date) const { return fiscalYearOf(date.year(), date.month()); }
    // The calendar month (1..12) of a fiscal month (1..12).
    int calendarMonthOf(int fiscalMonth) const;
    // The calendar year of a fiscal month (1..12) of a fiscal year.
    int calendarYearOf(int fiscalYear, int fiscalMonth) const;
    // The fiscal month (1..12) of a calendar month.
    int fiscalMonthOf(int month) const;
    // The group caption of a fiscal month: the calendar month's name, or "Year Total" for 13.
    QString groupCaption(int fiscalMonth) const;
    static QString monthName(int month); // "January" .. "December"

    // A run of calendar months within one calendar year.
    struct MonthRange
    {
        int year = 0;
        int fromMonth = 0;
        int toMonth = 0;
    };
    // The twelve months of a fiscal year as one or two calendar ranges (the second empty when
    // the year begins in January).
    std::pair<MonthRange, MonthRange> monthsOf(int fiscalYear) const;

private:
    int yearBegins_;
};
