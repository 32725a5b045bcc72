/*
 * Turns typed date text into a QDate. It tries ISO form first, then three numbers with one
 * repeated separator read in the locale's order, then the locale's own formats, which also read
 * month names. order finds day, month and year by where d, M and y stand in the locale's short
 * format. expandYear places one- and two-digit years in a hundred-year window around today's year,
 * and both the number path and the short-format path use it.
 */
#include "shell/DateEntry.h"

#include <QRegularExpression>
#include <array>

namespace DateEntry {

namespace {

bool hasFourDigitYear(const QString& format)
{
    return format.contains(QLatin1String("yyyy"));
}

// Day, month and year numbers with their digit counts, in the order typed.
struct Numbers
{
    std::array<int, 3> value{};
    std::array<qsizetype, 3> digits{};
};

// Each part has one to four digits, and the second separator must be the same character as the
// first (the \2 backreference). One trailing dot is allowed, as in "10.12.26.".
std::optional<Numbers> numbersOf(const QString& text)
{
    // The same separator twice: "10/12/2026", "10.12.26", "2026-12-10", "10 12 2026".
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,4})([./\\- ])(\\d{1,4})\\2(\\d{1,4})\\.?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    Numbers numbers;
    const int groups[] = {1, 3, 4};
    for (size_t i = 0; i < 3; ++i) {
        const QString part = match.captured(groups[i]);
        numbers.value[i] = part.toInt();
        numbers.digits[i] = part.size();
    }
    return numbers;
}

std::optional<QDate> dateOf(int year, qsizetype yearDigits, int month, qsizetype monthDigits, int day,
                            qsizetype dayDigits, const QDate& today)
{
    // A day or month of more than two digits, or a three-digit year, is refused rather than
    // guessed; a four-digit year is used as typed, and a one- or two-digit year is expanded.
    if (monthDigits > 2 || dayDigits > 2 || yearDigits == 3)
        return std::nullopt;
    if (yearDigits <= 2)
        year = expandYear(year, today.year());
    const QDate date(year, month, day);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// A four-digit first number always makes year-month-day, so "2026/12/10" is 10 December 2026 in
// any locale. Otherwise order maps the typed positions: in day-month-year order "1/2/24" is 1
// February of the expanded year 24.
std::optional<QDate> fromNumbers(const Numbers& n, Order order, const QDate& today)
{
    if (n.digits[0] == 4) // a year first is never a day or a month
        return dateOf(n.value[0], 4, n.value[1], n.digits[1], n.value[2], n.digits[2], today);
    switch (order) {
    case Order::DayMonthYear:
        return dateOf(n.value[2], n.digits[2], n.value[1], n.digits[1], n.value[0], n.digits[0], today);
    case Order::MonthDayYear:
        return dateOf(n.value[2], n.digits[2], n.value[0], n.digits[0], n.value[1], n.digits[1], today);
    case Order::YearMonthDay:
        return dateOf(n.value[0], n.digits[0], n.value[1], n.digits[1], n.value[2], n.digits[2], today);
    }
    // Reached only if order holds a value outside the three enumerators.
    return std::nullopt;
}

} // namespace

QString displayFormat(const QLocale& locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!hasFourDigitYear(format))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

Order order(const QLocale& locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype day = format.indexOf(QLatin1Char('d'));
    const qsizetype month = format.indexOf(QLatin1Char('M'));
    const qsizetype year = format.indexOf(QLatin1Char('y'));
    // Year comes first only when its letter precedes every d and M present, as in "yyyy-MM-dd".
    // Month before day gives month-day-year, and everything else, including a format missing d or
    // M, falls back to day-month-year.
    if (year >= 0 && (month < 0 || year < month) && (day < 0 || year < day))
        return Order::YearMonthDay;
    if (month >= 0 && day >= 0 && month < day)
        return Order::MonthDayYear;
    return Order::DayMonthYear;
}

int expandYear(int shortYear, int currentYear)
{
    // The nearest year with these last digits: from 50 years back to 49 years ahead.
    const int first = currentYear - 50;
    // In 2027, first is 1977. Then 1977 - 77 + 24 = 1924, which is below 1977, so the result is
    // 2024. A short year of 80 gives 1980, which stays.
    int year = first - first % 100 + shortYear % 100;
    if (year < first)
        year += 100;
    return year;
}

std::optional<QDate> parse(const QString& input, const QLocale& locale, const QDate& today)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Tried before the locale-dependent readers, so ISO text reads the same in every locale.
    const QDate iso = QDate::fromString(text, Qt::ISODate);
    if (iso.isValid())
        return iso;
    if (const std::optional<Numbers> numbers = numbersOf(text))
        return fromNumbers(*numbers, order(locale), today);

    // Forms with month names: the display format, then the short format, whose two-digit year
    // Qt would put in the 1900s.
    const QDate shown = locale.toDate(text, displayFormat(locale));
    // displayFormat has a four-digit year, so a date copied as the grid shows it reads back
    // unchanged.
    if (shown.isValid())
        return shown;
    const QString shortFormat = locale.dateFormat(QLocale::ShortFormat);
    const QDate typed = locale.toDate(text, shortFormat);
    if (!typed.isValid())
        return std::nullopt;
    if (hasFourDigitYear(shortFormat))
        return typed;
    // With today in 2027, a year Qt read as 1930 keeps its digits 30 and becomes 2030, while 1985
    // stays 1985. The rebuilt date is checked again before it is returned.
    const QDate date(expandYear(typed.year() % 100, today.year()), typed.month(), typed.day());
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

} // namespace DateEntry
