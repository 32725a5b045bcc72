/*
 * Maps the rounding codes of the settings to display and edit patterns, picks the set each section
 * uses from the Settings members that control it, and reads amounts typed by the user back into
 * numbers. Every pattern has one form for a nonzero code and one with decimals for code 0.
 * Rendering is passed to FloatFormat, and parsing uses QLocale with one C-locale retry.
 */
#include "shell/NumberFormats.h"

#include "shell/FloatFormat.h"
#include "shell/Settings.h"

#include <cmath>

QString NumberFormats::amountDisplay(int roundingCode)
{
    // Any nonzero code gives whole units, so codes 1, 2 and 3 share one pattern even though
    // Rounding rounds them to steps of 1, 5 and 10.
    return roundingCode != 0 ? QStringLiteral("#,###;-#,###") : QStringLiteral("#,###.00;-#,###.00");
}

QString NumberFormats::amountEdit(int roundingCode)
{
    return roundingCode != 0 ? QStringLiteral("#") : QStringLiteral("#.00");
}

QString NumberFormats::ratioDisplay(int roundingCode)
{
    return roundingCode != 0 ? QStringLiteral("#%") : QStringLiteral("#,###.00%");
}

QString NumberFormats::rateDisplay(int roundingCode)
{
    return roundingCode != 0 ? QStringLiteral("#%") : QStringLiteral("#.000000%");
}

NumberFormats::Set NumberFormats::forGroup(Group group, const Settings& s)
{
    const auto amounts = [](int code, QString ratios) {
        return Set{amountDisplay(code), amountEdit(code), std::move(ratios)};
    };
    switch (group) {
    case Group::Loans:
        return amounts(s.roundAmountsMortgage, rateDisplay(s.roundAmountsMortgage));
    case Group::Investments:
        return amounts(s.roundAmountsInvestments, ratioDisplay(s.roundAmountsInvestments));
    case Group::NetWorth:
        return amounts(s.roundAmountsNet, ratioDisplay(s.roundAmountsNet));
    case Group::Savings:
        return amounts(s.roundAmountsSavings, ratioDisplay(s.roundRatiosSavings));
    case Group::Main:
        break;
    }
    // Main ends here, and so would any value outside the enum, since the switch has no default.
    return amounts(s.roundAmounts, ratioDisplay(s.roundRatios));
}

QString NumberFormats::format(double value, QStringView pattern, const QLocale& locale)
{
    return FloatFormat::format(value, pattern, locale);
}

QString NumberFormats::formatAmount(double value, const QLocale& locale)
{
    // Always uses the main "Round Amounts" code, whichever section calls it.
    return format(value, amountDisplay(Settings::instance().roundAmounts), locale);
}

std::optional<double> NumberFormats::parseAmount(QStringView input, const QLocale& locale)
{
    // The "%" is dropped before the blank check, so "%" alone reads as 0 rather than as no value.
    QString text = input.trimmed().toString();
    if (text.endsWith(u'%'))
        text = text.chopped(1).trimmed();
    if (text.isEmpty())
        return 0.0;

    bool negative = false;
    if (text.startsWith(u'(') && text.endsWith(u')')) {
        negative = true;
        text = text.mid(1, text.size() - 2).trimmed();
    } else if (text.endsWith(u'-') || text.endsWith(locale.negativeSign())) {
        negative = true;
        text = text.chopped(text.endsWith(u'-') ? 1 : locale.negativeSign().size()).trimmed();
    }
    // Two signs are rejected, so "(-5)" and "+5-" give no value, as does "()", which leaves
    // nothing.
    if (text.isEmpty() || (negative && (text.startsWith(u'-') || text.startsWith(u'+'))))
        return std::nullopt;

    // Space-like group separators may be typed as ordinary spaces.
    const QString group = locale.groupSeparator();
    // For a locale whose group separator looks blank, each typed space becomes that separator, so
    // "1 234" matches the locale's own grouping.
    if (group.trimmed().isEmpty() || group == QStringLiteral("\u00A0") || group == QStringLiteral("\u202F"))
        text.replace(u' ', group);

    bool ok = false;
    double value = locale.toDouble(text, &ok);
    // The C-locale retry lets "12.5" read as 12.5 in a comma-decimal locale; it is skipped where
    // "." is the group separator, so "1.234" there is never reread as a decimal.
    if (!ok && locale.decimalPoint() != QStringLiteral(".") && group != QStringLiteral("."))
        value = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}
