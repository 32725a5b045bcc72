/*
 * Table-driven tests for three parsers that take no file. StatementAmount::parseCents reads text
 * as signed cents with a given decimal character, or refuses it. StatementDate::parse reads a date
 * by a numbered format key and a reference date. SmartSource::reduce keeps the merchant text that
 * comes before numbers. Each row carries its own name through NamedCase and CaseName, so a failure
 * names the row that broke.
 */
#include "NamedCase.h"
#include "QtPrinters.h"
#include "transactions/import/SmartSource.h"
#include "transactions/import/StatementAmount.h"
#include "transactions/import/StatementDate.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

struct AmountCase : NamedCase
{
    // The raw field text as it would appear in a statement.
    const char* text;
    // The decimal separator, either '.' or ','.
    char decimal;
    // An empty optional means the parser must refuse the text.
    std::optional<qint64> cents;
};

class AmountGrammar : public ::testing::TestWithParam<AmountCase>
{
};

TEST_P(AmountGrammar, ReadsCentsOrRefuses)
{
    const AmountCase& c = GetParam();
    // The char is widened to QLatin1Char, so only single-byte separators can be tested.
    const auto cents = StatementAmount::parseCents(QString::fromUtf8(c.text), QLatin1Char(c.decimal));
    EXPECT_EQ(cents, c.cents) << c.text;
}

// Shorthand for the refused rows in the table.
constexpr std::optional<qint64> none = std::nullopt;

// Worked rows: "($1,234.56)" is negative because of the parentheses, giving -123456. "45.00 DR"
// gives -4500 while "45.00 CR" stays positive. "12,50" with a point decimal is refused because the
// comma acts as a thousands separator and 50 is not a group of three. "1,23,456.00" is refused for
// its two-digit group. "2.6751" is 267.51 cents, which is over half, so it rounds up to 268.
INSTANTIATE_TEST_SUITE_P(
    Table, AmountGrammar,
    ::testing::Values(
        AmountCase{{"plain"}, "12.50", '.', 1250},
        AmountCase{{"leading_minus"}, "-12.50", '.', -1250},
        AmountCase{{"trailing_minus"}, "12.50-", '.', -1250},
        AmountCase{{"leading_plus"}, "+7", '.', 700},
        AmountCase{{"parentheses"}, "(12.50)", '.', -1250},
        AmountCase{{"minus_dollar"}, "-$12.50", '.', -1250},
        AmountCase{{"dollar_minus"}, "$-12.50", '.', -1250},
        AmountCase{{"parentheses_dollar"}, "($1,234.56)", '.', -123456},
        AmountCase{{"euro_after_comma_decimal"}, "1.234,56 \xe2\x82\xac", ',', 123456},
        AmountCase{{"pound_before"}, "\xc2\xa3" "3.20", '.', 320},
        AmountCase{{"currency_code"}, "USD 45.00", '.', 4500},
        AmountCase{{"credit_suffix"}, "45.00 CR", '.', 4500},
        AmountCase{{"debit_suffix"}, "45.00 DR", '.', -4500},
        AmountCase{{"thousands_space"}, "1 234 567.89", '.', 123456789},
        AmountCase{{"thousands_apostrophe"}, "1'234.50", '.', 123450},
        AmountCase{{"no_fraction"}, "1,000", '.', 100000},
        AmountCase{{"fraction_only"}, ".5", '.', 50},
        AmountCase{{"beyond_half"}, "2.6751", '.', 268},
        AmountCase{{"comma_is_not_decimal_with_point"}, "12,50", '.', none},
        AmountCase{{"bad_grouping"}, "1,23,456.00", '.', none},
        AmountCase{{"two_decimal_points"}, "1.2.3", '.', none},
        AmountCase{{"two_signs"}, "-(12.50)", '.', none},
        AmountCase{{"nan"}, "nan", '.', none},
        AmountCase{{"inf"}, "-inf", '.', none},
        AmountCase{{"exponent"}, "1e5", '.', none},
        AmountCase{{"words"}, "twelve", '.', none},
        AmountCase{{"no_digits"}, "$", '.', none},
        AmountCase{{"empty"}, "  ", '.', none},
        AmountCase{{"too_large"}, "99999999999999999.00", '.', none},
        AmountCase{{"hex"}, "0x10", '.', none}),
    CaseName());

TEST(AmountGrammar, RoundsHalfToEvenOnTheWrittenDigits)
{
    // The digits decide, not a double: 2.675 is 267.5 cents exactly and goes to the even 268,
    // 2.685 to 268 as well, 2.665 to 266.
    EXPECT_EQ(StatementAmount::parseCents(u"2.675"), 268);
    // 2.685 is 268.5 cents, and the even neighbour is 268. 2.665 is 266.5 cents, which goes to
    // 266.
    EXPECT_EQ(StatementAmount::parseCents(u"2.685"), 268);
    EXPECT_EQ(StatementAmount::parseCents(u"2.665"), 266);
    // -0.005 is -0.5 cents and goes to the even 0. 0.015 is 1.5 cents and goes to 2.
    EXPECT_EQ(StatementAmount::parseCents(u"-0.005"), 0);
    EXPECT_EQ(StatementAmount::parseCents(u"0.015"), 2);
}

// 03/04/2024 read under every date format key.
struct DateCase : NamedCase
{
    // The format key. Keys 1 to 11 are known here, and 12 is refused.
    int key;
    const char* text;
    QDate expected; // invalid: unreadable
};

class DateFormats : public ::testing::TestWithParam<DateCase>
{
};

TEST_P(DateFormats, ReadsTheAmbiguousDateByTheKey)
{
    const DateCase& c = GetParam();
    // The same reference date is passed to every row. With it, "24" reads as 2024 and "85" reads
    // as 1985.
    const auto date = StatementDate::parse(QString::fromLatin1(c.text), c.key, QDate(2026, 1, 1));
    // An invalid expected QDate means the row expects a refusal.
    if (c.expected.isValid())
        EXPECT_EQ(date, std::optional<QDate>(c.expected)) << c.text;
    else
        EXPECT_FALSE(date.has_value()) << c.text;
}

// The same text "03/04/2024" is March 4 under key 1, which reads month first, and April 3 under
// key 11, which reads day first. A time after the date is ignored. The wrong separator, month 13,
// 31 April, and Feb 29 in a year that is not a leap year are all refused.
INSTANTIATE_TEST_SUITE_P(
    Table, DateFormats,
    ::testing::Values(DateCase{{"key1_mdy"}, 1, "03/04/2024", QDate(2024, 3, 4)},
                      DateCase{{"key2_mdy"}, 2, "3/4/2024", QDate(2024, 3, 4)},
                      DateCase{{"key3_mdy_short_year"}, 3, "03/04/24", QDate(2024, 3, 4)},
                      DateCase{{"key4_mdy_short_year"}, 4, "3/4/24", QDate(2024, 3, 4)},
                      DateCase{{"key5_ymd_slash"}, 5, "2024/03/04", QDate(2024, 3, 4)},
                      DateCase{{"key6_ymd_dash"}, 6, "2024-03-04", QDate(2024, 3, 4)},
                      DateCase{{"key7_dmy_dash"}, 7, "03-04-2024", QDate(2024, 4, 3)},
                      DateCase{{"key8_dmy_point"}, 8, "03.04.2024", QDate(2024, 4, 3)},
                      DateCase{{"key9_dmy_point"}, 9, "3.4.2024", QDate(2024, 4, 3)},
                      DateCase{{"key10_dmy_short_year"}, 10, "03.04.24", QDate(2024, 4, 3)},
                      DateCase{{"key11_dmy_slash"}, 11, "03/04/2024", QDate(2024, 4, 3)},
                      DateCase{{"key1_with_time"}, 1, "03/04/2024 17:45", QDate(2024, 3, 4)},
                      DateCase{{"key6_iso_time"}, 6, "2024-03-04T09:00:00", QDate(2024, 3, 4)},
                      DateCase{{"key1_wrong_separator"}, 1, "03-04-2024", QDate()},
                      DateCase{{"key11_no_day_31_in_april"}, 11, "31/04/2024", QDate()},
                      DateCase{{"key1_month_13"}, 1, "13/04/2024", QDate()},
                      DateCase{{"key1_not_leap"}, 1, "02/29/2023", QDate()},
                      DateCase{{"key1_leap"}, 1, "02/29/2024", QDate(2024, 2, 29)},
                      DateCase{{"key1_words"}, 1, "March 4", QDate()},
                      DateCase{{"key1_three_digit_year"}, 1, "03/04/202", QDate()},
                      DateCase{{"key1_four_parts"}, 1, "03/04/2024/1", QDate()},
                      DateCase{{"key3_old_two_digit_year"}, 3, "03/04/85", QDate(1985, 3, 4)},
                      DateCase{{"unknown_key"}, 12, "03/04/2024", QDate()}),
    CaseName());

struct SmartCase : NamedCase
{
    const char* text;
    // The expected text after reduction. It is empty when nothing is left.
    const char* reduced;
};

class SmartSourceReduction : public ::testing::TestWithParam<SmartCase>
{
};

TEST_P(SmartSourceReduction, KeepsTheTextBeforeNumbers)
{
    EXPECT_EQ(SmartSource::reduce(QString::fromUtf8(GetParam().text)), QString::fromUtf8(GetParam().reduced));
}

// "Shop#5" shows that a '#' ends the text even without a space before it. "#### 4321" and "123456"
// reduce to nothing. Surrounding spaces and tabs are trimmed.
INSTANTIATE_TEST_SUITE_P(Table, SmartSourceReduction,
                         ::testing::Values(SmartCase{{"store_number_and_city"}, "CAFE NERO #1234 LONDON", "CAFE NERO"},
                                           SmartCase{{"reference_number"}, "ACME LTD 0042", "ACME LTD"},
                                           SmartCase{{"card_number"}, "#### 4321", ""},
                                           SmartCase{{"digits_only"}, "123456", ""},
                                           SmartCase{{"plain"}, "  Corner Shop\t", "Corner Shop"},
                                           SmartCase{{"hash_first"}, "Shop#5", "Shop"}),
                         CaseName());

} // namespace
