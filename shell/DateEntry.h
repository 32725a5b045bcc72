#pragma once
#include <QDate>
#include <QLocale>
#include <QString>
#include <optional>

// Dates as the user types or pastes them. One reader for every cell that takes a date, so that a
// grid, a paste and a dataset's editor agree on what "1/2/24" means.
namespace DateEntry {

// The order of day, month and year in the date format the program shows.
enum class Order { DayMonthYear, MonthDayYear, YearMonthDay };

// The format dates are shown in: the user's short date format with a four-digit year, so that
// what is copied from a grid reads back as the same date.
QString displayFormat(const QLocale& locale = QLocale::system());
Order order(const QLocale& locale = QLocale::system());

// A year typed with one or two digits: the year with those last digits nearest to the current
// year, i.e. the window from 50 years back to 49 years ahead (1977..2076 in 2027).
int expandYear(int shortYear, int currentYear);

// Reads typed text: ISO (2026-12-10), the display format, the numbers of day, month and year
// separated by "/", ".", "-" or a blank in the order of the display format (a four-digit first
// number means year, month, day), and the locale's short format; two-digit years by
// expandYear. Nothing when the text is no such date.
std::optional<QDate> parse(const QString& text, const QLocale& locale = QLocale::system(),
                           const QDate& today = QDate::currentDate());

} // namespace DateEntry
