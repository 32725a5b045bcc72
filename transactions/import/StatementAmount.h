#pragma once
#include <QChar>
#include <QStringView>
#include <optional>

// The one grammar of statement amounts: an optional sign written as a leading or trailing minus
// or plus, parentheses, or a trailing "CR" (money in) or "DR" (money out); currency signs before
// or after the number; thousands separators (spaces, apostrophes, and whichever of "." and ","
// is not the decimal separator); at most one decimal separator. Anything else, "nan" and "inf"
// included, is unreadable. The result is in cents, rounded half to even on the written digits.
namespace StatementAmount {

// Cents, negative for money out; nothing for empty or unreadable text.
std::optional<qint64> parseCents(QStringView text, QChar decimalSeparator = QLatin1Char('.'));

// Amounts larger than this (in cents) are refused as unreadable: no household statement holds
// them, and they would lose cents in a double.
inline constexpr qint64 LargestCents = 100'000'000'000'000LL; // one trillion

} // namespace StatementAmount
