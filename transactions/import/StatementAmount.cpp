/*
 * Parses statement amount text into signed cents. parseCents trims the text, removes one outer
 * sign form (parentheses, CR or DR) and strips currency marks. It then takes a plus or minus from
 * either end, stripping currency again each time. Last, the remaining digits are checked for
 * grouping and rounded half to even.
 */
#include "StatementAmount.h"

#include <QString>

namespace {

bool isCurrencySign(QChar c)
{
    switch (c.unicode()) {
    case u'$': case u'\u20AC': case u'\u00A3': case u'\u00A5': case u'\u00A2':
    case u'\u20A3': case u'\u20A4': case u'\u20B9': case u'\u20BD': case u'\u20A9':
        return true;
    default:
        return false;
    }
}

bool isSpace(QChar c)
{
    return c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F);
}

QStringView trimmed(QStringView s)
{
    while (!s.isEmpty() && isSpace(s.front()))
        s = s.sliced(1);
    while (!s.isEmpty() && isSpace(s.back()))
        s.chop(1);
    return s;
}

// Removes currency signs (or a three-letter code such as "USD") at either end.
QStringView stripCurrency(QStringView s)
{
    // The loop repeats because marks may stand on both sides or be repeated: "$ 5 €" loses both
    // signs.
    for (bool changed = true; changed;) {
        changed = false;
        s = trimmed(s);
        if (!s.isEmpty() && isCurrencySign(s.front())) {
            s = s.sliced(1);
            changed = true;
        } else if (!s.isEmpty() && isCurrencySign(s.back())) {
            s.chop(1);
            changed = true;
        }
    }
    auto isCode = [](QStringView code) {
        if (code.size() != 3)
            return false;
        for (QChar c : code)
            if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
                return false;
        return true;
    };
    // A leading code needs a character after it that is neither a letter nor a digit, so "USD 12"
    // loses its code. A trailing code is cut from any text longer than four characters, as in "12
    // USD".
    if (s.size() > 4 && isCode(s.first(3)) && !s.at(3).isDigit() && !s.at(3).isLetter())
        s = trimmed(s.sliced(3));
    else if (s.size() > 4 && isCode(s.last(3)))
        s = trimmed(s.first(s.size() - 3));
    return s;
}

} // namespace

namespace StatementAmount {

std::optional<qint64> parseCents(QStringView text, QChar decimalSeparator)
{
    QStringView s = trimmed(text);
    if (s.isEmpty() || s.size() > 64)
        return std::nullopt;
    const QChar groupPoint = decimalSeparator == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');

    bool negative = false;
    int signs = 0;
    // Parentheses and a trailing CR or DR each count as a sign. "(12.50)" gives -1250, while
    // "(12.50 DR)" has two signs and is refused.
    if (s.size() >= 2 && s.front() == QLatin1Char('(') && s.back() == QLatin1Char(')')) {
        negative = true;
        ++signs;
        s = trimmed(s.sliced(1, s.size() - 2));
    }
    if (s.size() >= 2) {
        const QStringView tail = s.last(2);
        if (tail.compare(u"CR", Qt::CaseInsensitive) == 0 || tail.compare(u"DR", Qt::CaseInsensitive) == 0) {
            negative = tail.compare(u"DR", Qt::CaseInsensitive) == 0;
            ++signs;
            s = trimmed(s.first(s.size() - 2));
        }
    }
    s = stripCurrency(s);
    // Currency is stripped again after a sign, so both "-$5" and "$-5" read as -500.
    auto takeSign = [&](bool atFront) {
        const QChar c = atFront ? s.front() : s.back();
        const bool minus = c == QLatin1Char('-') || c == QChar(0x2212);
        if (!minus && c != QLatin1Char('+'))
            return;
        negative = negative || minus;
        ++signs;
        s = atFront ? s.sliced(1) : s.first(s.size() - 1);
        s = stripCurrency(s);
    };
    if (!s.isEmpty())
        takeSign(true);
    if (!s.isEmpty())
        takeSign(false);
    // Two signs, such as "-5-" or a minus inside parentheses, are refused, and so is a sign with
    // no number after it.
    if (signs > 1 || s.isEmpty())
        return std::nullopt;

    // Digits with separators: the whole part may carry group separators between groups of three
    // digits; the fraction carries none.
    QString whole;
    QString fraction;
    bool inFraction = false;
    int groupDigits = -1; // digits since the last group separator; -1 before the first one
    for (QChar c : s) {
        if (c.unicode() >= '0' && c.unicode() <= '9') {
            (inFraction ? fraction : whole).append(c);
            if (!inFraction && groupDigits >= 0)
                ++groupDigits;
        } else if (c == decimalSeparator && !inFraction) {
            if (groupDigits >= 0 && groupDigits != 3)
                return std::nullopt;
            inFraction = true;
        } else if (!inFraction && (c == groupPoint || c == QLatin1Char('\'') || isSpace(c)) && !whole.isEmpty()
                   && (groupDigits < 0 ? whole.size() <= 3 : groupDigits == 3)) {
            groupDigits = 0;
        } else {
            return std::nullopt;
        }
    }
    // The last group must also have three digits when no fraction follows, so with "," as decimal,
    // "1.5" is refused.
    if (!inFraction && groupDigits >= 0 && groupDigits != 3)
        return std::nullopt;
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    // Fifteen whole digits still fit in qint64 after multiplying by 100.
    if (whole.size() > 15)
        return std::nullopt;
    qint64 cents = whole.isEmpty() ? 0 : whole.toLongLong() * 100;
    // Missing fraction digits are padded, so "3.5" gives 350.
    const QString twoDigits = (fraction + QStringLiteral("00")).left(2);
    cents += twoDigits.toInt();
    // Half to even on the digits after the cents.
    if (fraction.size() > 2) {
        const QStringView rest = QStringView(fraction).sliced(2);
        const int first = rest.front().digitValue();
        bool beyondHalf = false;
        for (QChar c : rest.sliced(1))
            beyondHalf = beyondHalf || c != QLatin1Char('0');
        // Rounding is half to even on the cents: "1.005" stays 100, "1.015" becomes 102 and
        // "1.0051" becomes 101. cents is still non-negative at this point.
        if (first > 5 || (first == 5 && (beyondHalf || cents % 2 == 1)))
            ++cents;
    }
    if (cents > LargestCents)
        return std::nullopt;
    return negative ? -cents : cents;
}

} // namespace StatementAmount
