/*
 * Formats a double through a Delphi-style pattern in stages. splitSections cuts the pattern at
 * semicolons outside quotes, and parseSection turns each section into a prefix, a suffix, grouping
 * and digit counts. roundedDigits rounds the absolute value to the chosen section's maximum
 * decimals as decimal text, and render pads, groups and trims those digits. format uses the
 * negative section only when one is given, and a value that rounds to zero is rendered again with
 * the zero section, or with the positive one.
 */
#include "shell/FloatFormat.h"

#include <QList>
#include <cmath>

namespace {

struct Section
{
    QString prefix;
    QString suffix;
    bool grouping = false;
    int minIntegerDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool empty = true; // no characters at all
};

// A semicolon inside single or double quotes stays part of its section. An unclosed quote takes in
// the rest of the pattern, and a pattern without ';' gives one section.
QList<QStringView> splitSections(QStringView pattern)
{
    QList<QStringView> parts;
    QChar quote;
    qsizetype start = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            parts.append(pattern.sliced(start, i - start));
            start = i + 1;
        }
    }
    parts.append(pattern.sliced(start));
    return parts;
}

Section parseSection(QStringView text)
{
    Section s;
    s.empty = text.isEmpty();
    bool seenDigit = false;
    bool inFraction = false;
    bool seenZero = false;
    // Integer placeholders are counted from the first '0' on, so "#,##0" requires one integer
    // digit and "#,###" none.
    int integerPlaceholdersSinceZero = 0;
    // Literal text goes to the prefix until the first digit or point, then to the suffix. Each
    // later digit clears the suffix, so only text after the last digit survives.
    QString* literal = &s.prefix;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"' || c == u'\'') {
            // A quote with no closing partner takes the rest of the section as literal text.
            const qsizetype end = text.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? text.size() : end;
            literal->append(text.sliced(i + 1, stop - i - 1));
            i = stop;
        } else if (c == u'0' || c == u'#') {
            if (!seenDigit)
                literal = &s.suffix;
            seenDigit = true;
            s.suffix.clear(); // text between digits is not kept
            if (inFraction) {
                ++s.maxDecimals;
                if (c == u'0')
                    s.minDecimals = s.maxDecimals;
            } else {
                seenZero = seenZero || c == u'0';
                if (seenZero)
                    ++integerPlaceholdersSinceZero;
            }
        } else if (c == u'.' && !inFraction) {
            inFraction = true;
            if (!seenDigit)
                literal = &s.suffix;
            seenDigit = true;
        } else if (c == u',') {
            s.grouping = true;
        } else {
            literal->append(c);
        }
    }
    s.minIntegerDigits = integerPlaceholdersSinceZero;
    return s;
}

// |value| as decimal digits rounded half away from zero to `decimals` places, starting
// from its 15 significant digits so that binary noise never decides a rounding.
struct Digits
{
    QString integer;  // without leading zeros, may be empty
    QString fraction; // exactly `decimals` digits
    bool isZero() const
    {
        for (QChar c : integer + fraction) {
            if (c != u'0')
                return false;
        }
        return true;
    }
};

Digits roundedDigits(double value, int decimals)
{
    // Scientific form with 14 decimals keeps 15 significant digits. For 2.675 the mantissa is
    // "267500000000000" and pointPos is 1, so rounding to two decimals looks at the '5' at index 3
    // and gives "268".
    const QString sci = QString::number(std::fabs(value), 'e', 14); // d.ddddddddddddddde±xx
    QString mantissa = sci.left(1) + sci.mid(2, 14);
    int pointPos = sci.mid(sci.indexOf(u'e') + 1).toInt() + 1; // digits before the point
    if (value == 0.0) {
        mantissa = QStringLiteral("0");
        pointPos = 1;
    }
    const int keep = pointPos + decimals;
    // A negative keep means the first digit lies beyond the first dropped place, so the result is
    // zero: 0.001 with no decimals has pointPos -2. At keep 0, 0.5 still rounds up to 1 through
    // the carry below.
    if (keep < 0) {
        mantissa.clear();
    } else if (keep < mantissa.size()) {
        const bool up = mantissa[keep] >= u'5';
        mantissa.truncate(keep);
        // A carry through nines can add a digit. 9.96 to one decimal truncates to "99", which
        // becomes "00", then "100" with pointPos 2, giving 10.0.
        if (up) {
            int i = keep - 1;
            for (; i >= 0 && mantissa[i] == u'9'; --i)
                mantissa[i] = u'0';
            if (i >= 0) {
                mantissa[i] = QChar(mantissa[i].unicode() + 1);
            } else {
                mantissa.prepend(u'1');
                ++pointPos;
            }
        }
    }
    // Place the digits around the point.
    Digits d;
    if (pointPos > 0) {
        // The integer part is padded with zeros when the point lies beyond the kept digits: 1e20
        // has pointPos 21, so its 15 digits are followed by six zeros.
        d.integer = mantissa.left(pointPos).leftJustified(pointPos, u'0');
        d.fraction = mantissa.mid(pointPos);
    } else {
        // A value below 1 gets -pointPos zeros after the point before its digits: 0.05 to two
        // decimals has pointPos -1, giving the fraction "05".
        d.fraction = QString(-pointPos, u'0') + mantissa;
    }
    d.fraction = d.fraction.leftJustified(decimals, u'0', true);
    while (d.integer.startsWith(u'0'))
        d.integer.remove(0, 1);
    return d;
}

QString render(const Digits& digits, const Section& s, const QLocale& locale)
{
    QString integer = digits.integer.rightJustified(s.minIntegerDigits, u'0');
    if (s.grouping) {
        const QString separator = locale.groupSeparator();
        // Separators go in every three digits from the right, never before the first digit:
        // "1234567" becomes "1,234,567".
        for (qsizetype i = integer.size() - 3; i > 0; i -= 3)
            integer.insert(i, separator);
    }
    QString fraction = digits.fraction;
    // Trailing zeros beyond the required decimals are dropped: "#.0#" shows 1.5 as "1.5" and 1 as
    // "1.0".
    while (fraction.size() > s.minDecimals && fraction.endsWith(u'0'))
        fraction.chop(1);
    QString number = integer;
    if (!fraction.isEmpty())
        number += locale.decimalPoint() + fraction;
    return s.prefix + number + s.suffix;
}

} // namespace

QString FloatFormat::format(double value, QStringView pattern, const QLocale& locale)
{
    if (!std::isfinite(value))
        return locale.toString(value);
    const QList<QStringView> parts = splitSections(pattern);
    const Section positive = parseSection(parts.value(0));
    const Section negative = parts.size() > 1 ? parseSection(parts[1]) : Section();
    const Section zero = parts.size() > 2 ? parseSection(parts[2]) : Section();

    // A negative value uses the positive section with a minus sign in front, unless a non-empty
    // negative section exists. In that case only that section's literals show any sign.
    const bool ownNegative = value < 0 && !negative.empty;
    const Section& chosen = ownNegative ? negative : positive;
    const Digits digits = roundedDigits(value, chosen.maxDecimals);
    // Zero is judged after rounding with the chosen section's decimals. So -0.004 under "0.00"
    // goes to the zero or positive section and never shows as "-0.00".
    if (digits.isZero()) {
        const Section& forZero = zero.empty ? positive : zero;
        return render(roundedDigits(0.0, forZero.maxDecimals), forZero, locale);
    }
    const QString text = render(digits, chosen, locale);
    return value < 0 && !ownNegative ? locale.negativeSign() + text : text;
}
