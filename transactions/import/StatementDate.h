#pragma once
#include <QDate>
#include <QString>
#include <QStringView>
#include <optional>

// Statement dates by the account's date format, apart from the user's regional settings. The
// format's key (the "DF" items) fixes the order of day, month and year and the separator:
//   1..4 month/day/year "/", 5 year/month/day "/", 6 year-month-day, 7 day-month-year,
//   8..10 day.month.year, 11 day/month/year.
// Day and month take one or two digits; the year four digits or two (two-digit years fall in
// the hundred years ending twenty years after the reference date). A time after the date
// ("03/04/2024 10:15") is ignored. Anything else, an impossible day included, is unreadable.
namespace StatementDate {

inline constexpr int DefaultFormatKey = 1;
inline constexpr char DefaultFormatName[] = "MM/DD/YYYY";

bool isKnownFormat(int key);
std::optional<QDate> parse(QStringView text, int formatKey, const QDate& reference = QDate::currentDate());

} // namespace StatementDate
