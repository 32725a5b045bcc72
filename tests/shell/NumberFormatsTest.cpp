/*
 * Checks three things against fixed tables: how patterns render numbers, which pattern each screen
 * group gets, and how edited text is parsed back. Each FormatCase renders one value with one
 * pattern under one locale and compares the whole string. The forGroup test changes rounding
 * settings one at a time on a single shared Settings object, so each expectation there depends on
 * every change made before it. ParseTable passes edited text through parseAmount and expects
 * either a number or no value at all.
 */
#include "shell/NumberFormats.h"
#include "shell/Settings.h"

#include <gtest/gtest.h>

namespace {

struct FormatCase
{
    const char* locale;
    const char* pattern;
    double value;
    const char16_t* expected;
};

// Gives gtest a readable label for a failing row instead of a raw dump of the struct's bytes.
void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.locale << " \"" << c.pattern << "\" " << c.value;
}

class FormatTable : public ::testing::TestWithParam<FormatCase>
{};

TEST_P(FormatTable, RendersLikeTheHistoricFormats)
{
    const FormatCase c = GetParam();
    EXPECT_EQ(NumberFormats::format(c.value, QString::fromUtf8(c.pattern), QLocale(QString::fromLatin1(c.locale))),
              QString::fromUtf16(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    AmountFormats, FormatTable,
    ::testing::Values(FormatCase{"en_US", "#,###;-#,###", 1234567.4, u"1,234,567"},
                      FormatCase{"en_US", "#,###;-#,###", -1234.5, u"-1,235"},
                      FormatCase{"en_US", "#,###;-#,###", 999.5, u"1,000"},
                      FormatCase{"en_US", "#,###;-#,###", 0, u""},
                      FormatCase{"en_US", "#,###;-#,###", -0.4, u""},
                      FormatCase{"en_US", "#,###;-#,###", 1e15, u"1,000,000,000,000,000"},
                      FormatCase{"en_US", "#,###.00;-#,###.00", 0.5, u".50"},
                      FormatCase{"en_US", "#,###.00;-#,###.00", 0, u".00"},
                      FormatCase{"en_US", "#,###.00;-#,###.00", -0.004, u".00"},
                      FormatCase{"en_US", "#,###.00;-#,###.00", -1234.567, u"-1,234.57"},
                      FormatCase{"en_US", "#,###.00;-#,###.00", 2.675, u"2.68"},
                      FormatCase{"en_US", "#,###.00;-#,###.00", 9.995, u"10.00"},
                      FormatCase{"de_DE", "#,###.00;-#,###.00", 1234.5, u"1.234,50"},
                      FormatCase{"de_DE", "#,###;-#,###", -1234567, u"-1.234.567"},
                      FormatCase{"en_US", "#", 0, u""},
                      FormatCase{"en_US", "#", 12.5, u"13"},
                      FormatCase{"en_US", "#", -12.5, u"-13"},
                      FormatCase{"en_US", "#", 123456, u"123456"},
                      FormatCase{"en_US", "#.00", 0, u".00"},
                      FormatCase{"en_US", "#.00", 0.005, u".01"},
                      FormatCase{"en_US", "#.00", 0.0049, u".00"},
                      FormatCase{"de_DE", "#.00", -3.14159, u"-3,14"}));

// With no required digit before the point, a zero ratio shows only the sign ("%") and 0.5 shows
// ".50%"; under de_DE the decimal point becomes a comma.
INSTANTIATE_TEST_SUITE_P(
    RatioFormats, FormatTable,
    // the percent sign is literal: the value is not multiplied by 100
    ::testing::Values(FormatCase{"en_US", "#%", 12.4, u"12%"}, FormatCase{"en_US", "#%", 0, u"%"},
                      FormatCase{"en_US", "#,###.00%", 1234.5, u"1,234.50%"},
                      FormatCase{"en_US", "#,###.00%", 0.5, u".50%"},
                      FormatCase{"en_US", "#.000000%", 3.1234567, u"3.123457%"},
                      FormatCase{"de_DE", "#.000000%", 0.25, u",250000%"}));

// '0' is a digit that always prints, so "000" pads 7 to "007". A third section is used when the
// value rounds to zero, so 0.001 at two places shows "Zero". Quoted text is copied as written,
// with the minus sign placed before it ("-$5"). In "#.0#" only the first decimal is required, so 5
// gives "5.0".
INSTANTIATE_TEST_SUITE_P(
    OtherNotation, FormatTable,
    ::testing::Values(FormatCase{"en_US", "0.00", 0.5, u"0.50"}, FormatCase{"en_US", "#,##0", 0, u"0"},
                      FormatCase{"en_US", "000", 7, u"007"}, FormatCase{"en_US", "#.##", 5, u"5"},
                      FormatCase{"en_US", "#.0#", 5.25, u"5.25"}, FormatCase{"en_US", "#.0#", 5, u"5.0"},
                      FormatCase{"en_US", "\"$\"#,##0", -5, u"-$5"},
                      FormatCase{"en_US", "#,##0.00;(#,##0.00);Zero", -3, u"(3.00)"},
                      FormatCase{"en_US", "#,##0.00;(#,##0.00);Zero", 0.001, u"Zero"},
                      FormatCase{"en_US", "#,##0 'pcs'", 1500, u"1,500 pcs"}));

// Loans amounts follow roundAmountsMortgage. Savings amounts follow roundAmountsSavings, while
// Savings ratios follow roundRatiosSavings.
TEST(NumberFormats, EachGroupFollowsItsOwnRoundingSetting)
{
    Settings s;
    // Setting every code to 1 starts each group on whole-unit patterns, so a later change to 0
    // shows up as a switch to two decimals.
    s.roundAmounts = s.roundRatios = s.roundAmountsMortgage = s.roundAmountsInvestments = s.roundAmountsNet =
        s.roundAmountsSavings = s.roundRatiosSavings = 1;
    using G = NumberFormats::Group;
    const QString wholeAmounts = QStringLiteral("#,###;-#,###");
    const QString centAmounts = QStringLiteral("#,###.00;-#,###.00");

    s.roundAmountsMortgage = 0;
    auto loans = NumberFormats::forGroup(G::Loans, s);
    EXPECT_EQ(loans.amountDisplay, centAmounts);
    EXPECT_EQ(loans.amountEdit, QStringLiteral("#.00"));
    // Loans ratios keep six decimals while roundRatiosMortgage stays at its default-constructed
    // value.
    EXPECT_EQ(loans.ratioDisplay, QStringLiteral("#.000000%"));
    EXPECT_EQ(NumberFormats::forGroup(G::Main, s).amountDisplay, wholeAmounts);

    s.roundAmountsSavings = 0; // savings ratios follow their own setting, still 1
    auto savings = NumberFormats::forGroup(G::Savings, s);
    EXPECT_EQ(savings.amountDisplay, centAmounts);
    EXPECT_EQ(savings.ratioDisplay, QStringLiteral("#%"));
    s.roundRatiosSavings = 0;
    EXPECT_EQ(NumberFormats::forGroup(G::Savings, s).ratioDisplay, QStringLiteral("#,###.00%"));

    // Main ratios get two decimals with roundRatios at 0, while Main amounts stay whole because
    // roundAmounts is still 1; whole amounts are edited with the bare "#".
    s.roundRatios = 0;
    auto main = NumberFormats::forGroup(G::Main, s);
    EXPECT_EQ(main.amountDisplay, wholeAmounts);
    EXPECT_EQ(main.amountEdit, QStringLiteral("#"));
    EXPECT_EQ(main.ratioDisplay, QStringLiteral("#,###.00%"));

    s.roundAmountsInvestments = 0;
    EXPECT_EQ(NumberFormats::forGroup(G::Investments, s).ratioDisplay, QStringLiteral("#,###.00%"));
    EXPECT_EQ(NumberFormats::forGroup(G::NetWorth, s).amountDisplay, wholeAmounts);
    s.roundAmountsNet = 0;
    EXPECT_EQ(NumberFormats::forGroup(G::NetWorth, s).amountEdit, QStringLiteral("#.00"));
}

// An empty expected value means parseAmount must refuse the text.
struct ParseCase
{
    const char* locale;
    const char16_t* text;
    std::optional<double> expected;
};

void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.locale << " \"" << QString::fromUtf16(c.text).toStdString() << "\"";
}

class ParseTable : public ::testing::TestWithParam<ParseCase>
{};

TEST_P(ParseTable, ReadsEditedAmounts)
{
    const ParseCase c = GetParam();
    EXPECT_EQ(NumberFormats::parseAmount(QString::fromUtf16(c.text), QLocale(QString::fromLatin1(c.locale))),
              c.expected);
}

// Empty or blank text reads as 0 rather than being refused. A trailing minus or enclosing
// parentheses make the value negative, but signs on both sides ("-5-") are refused. A percent sign
// is dropped without dividing by 100. A second decimal point, or a value beyond the double range,
// is refused.
INSTANTIATE_TEST_SUITE_P(
    Amounts, ParseTable,
    ::testing::Values(ParseCase{"en_US", u"1,234.50", 1234.5}, ParseCase{"en_US", u" -12 ", -12.0},
                      ParseCase{"en_US", u"12-", -12.0}, ParseCase{"en_US", u"(12.5)", -12.5},
                      ParseCase{"en_US", u"+7", 7.0}, ParseCase{"en_US", u"", 0.0},
                      ParseCase{"en_US", u"   ", 0.0}, ParseCase{"en_US", u"12%", 12.0},
                      ParseCase{"en_US", u".50", 0.5}, ParseCase{"en_US", u"abc", std::nullopt},
                      ParseCase{"en_US", u"1.2.3", std::nullopt}, ParseCase{"en_US", u"-5-", std::nullopt},
                      ParseCase{"en_US", u"1e999", std::nullopt}, ParseCase{"de_DE", u"1.234,5", 1234.5},
                      ParseCase{"de_DE", u"2,5", 2.5},
                      // in German "2.5" could be a misplaced thousands separator: refused, not guessed
                      ParseCase{"de_DE", u"2.5", std::nullopt}, ParseCase{"fr_FR", u"2.5", 2.5},
                      ParseCase{"fr_FR", u"1 234,5", 1234.5}));

} // namespace
