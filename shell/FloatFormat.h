#pragma once
#include <QLocale>
#include <QString>
#include <QStringView>

// Renders a number with a display format in the historic Delphi notation, which the
// settings and the stored layouts use:
//   "0" a required digit, "#" an optional digit, "." the decimal point, "," anywhere
//   asks for thousands separators, text in quotes and any other character is literal
//   ("%" included: the value is not multiplied), ";" separates the sections for
//   positive, negative and zero values.
// With no required digit a zero shows as blank ("#,###"), and a fraction shows without
// its leading zero ("#,###.00" gives ".50"). A negative value without its own section
// gets a minus sign in front. Separators come from the locale. The value is rounded half
// away from zero on its 15-digit decimal form, so 2.675 shows as 2.68 with two decimals.
// Literal text is supported before and after the digits, not between them.
class FloatFormat
{
public:
    static QString format(double value, QStringView pattern, const QLocale& locale);
};
