/*
 * Parses a date text by a numbered format: the key selects the order of day, month and year and
 * the separator. The text is cut at any time of day and split into exactly three parts. Each part
 * is read as plain digits before QDate checks the calendar.
 */
#include "StatementDate.h"

#include <array>

namespace {

enum class Order { MonthDayYear, YearMonthDay, DayMonthYear };

struct Format
{
    Order order;
    QChar separator;
};

std::optional<Format> formatOf(int key)
{
    switch (key) {
    case 1: case 2: case 3: case 4:
        return Format{Order::MonthDayYear, QLatin1Char('/')};
    case 5:
        return Format{Order::YearMonthDay, QLatin1Char('/')};
    case 6:
        return Format{Order::YearMonthDay, QLatin1Char('-')};
    case 7:
        return Format{Order::DayMonthYear, QLatin1Char('-')};
    case 8: case 9: case 10:
        return Format{Order::DayMonthYear, QLatin1Char('.')};
    case 11:
        return Format{Order::DayMonthYear, QLatin1Char('/')};
    default:
        return std::nullopt;
    }
}

// A run of 1..maxDigits digits, or -1.
int number(QStringView part, int minDigits, int maxDigits)
{
    // minDigits sets the lower bound, so an empty part between two separators returns -1.
    if (part.size() < minDigits || part.size() > maxDigits)
        return -1;
    int value = 0;
    for (QChar c : part) {
        if (c.unicode() < '0' || c.unicode() > '9')
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

int fullYear(QStringView part, const QDate& reference)
{
    if (part.size() == 4)
        return number(part, 4, 4);
    const int two = number(part, 2, 2);
    if (two < 0)
        return -1;
    // Two-digit years land in the hundred years ending at the reference year plus 20. With a 2024
    // reference the pivot is 2044, so "44" is 2044 and "45" is 1945. A year of one or three digits
    // gives -1.
    const int pivot = reference.year() + 20;
    int year = pivot - pivot % 100 + two;
    if (year > pivot)
        year -= 100;
    return year;
}

} // namespace

namespace StatementDate {

bool isKnownFormat(int key)
{
    return formatOf(key).has_value();
}

std::optional<QDate> parse(QStringView text, int formatKey, const QDate& reference)
{
    const auto format = formatOf(formatKey);
    if (!format)
        return std::nullopt;
    QStringView s = text.trimmed();
    // A time of day after the date.
    for (qsizetype i = 0; i < s.size(); ++i) {
        // The first space or "T" ends the date, so "2024-03-04T10:15" keeps "2024-03-04".
        if (s.at(i).isSpace() || s.at(i) == QLatin1Char('T')) {
            s = s.first(i);
            break;
        }
    }
    // Ten characters is the longest accepted form: a four-digit year with a two-digit day and
    // month.
    if (s.isEmpty() || s.size() > 10)
        return std::nullopt;
    std::array<QStringView, 3> parts;
    int count = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s.at(i) == format->separator) {
            // A fourth part means one separator too many, as in "1/2/3/4".
            if (count == 3)
                return std::nullopt;
            parts[count++] = s.sliced(start, i - start);
            start = i + 1;
        }
    }
    if (count != 3)
        return std::nullopt;
    int day = -1, month = -1, year = -1;
    switch (format->order) {
    case Order::MonthDayYear:
        month = number(parts[0], 1, 2);
        day = number(parts[1], 1, 2);
        year = fullYear(parts[2], reference);
        break;
    case Order::YearMonthDay:
        year = fullYear(parts[0], reference);
        month = number(parts[1], 1, 2);
        day = number(parts[2], 1, 2);
        break;
    case Order::DayMonthYear:
        day = number(parts[0], 1, 2);
        month = number(parts[1], 1, 2);
        year = fullYear(parts[2], reference);
        break;
    }
    // Zero values and failed parts are caught here; QDate then refuses impossible days such as 30
    // February.
    if (day < 1 || month < 1 || year < 1)
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace StatementDate
