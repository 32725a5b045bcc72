/*
 * Table tests for Rounding::amount and Rounding::ratio, with halves going to the even neighbour.
 * The results are compared with EXPECT_EQ, so each must equal the double of the expected literal
 * exactly. For amounts, code 0 rounds to cents, 1 to whole units, 2 to fives and 3 to tens. For
 * ratios the same steps sit one code lower: 0 is whole units, 1 fives and 2 tens.
 */
#include "shell/Rounding.h"

#include <QString>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

struct RoundingCase
{
    // Picks whether the row goes through amount() or ratio().
    enum Kind { Amount, Ratio } kind;
    int code;
    double value;
    double expected;
};

// "Code2Of12_5", "Code2OfMinus12_5": the case's values, as its name.
std::string nameOf(const RoundingCase& c)
{
    // QString::number keeps at most six significant digits, so two values equal to six digits
    // would give the same name; gtest rejects duplicate names within one instantiation.
    std::string value = QString::number(c.value).toStdString();
    std::string name = "Code" + std::to_string(c.code) + "Of";
    // gtest names may hold only letters, digits and underscores, so '-' becomes "Minus" and '.'
    // becomes "_".
    for (char ch : value)
        name += ch == '-' ? std::string("Minus") : ch == '.' ? std::string("_") : std::string(1, ch);
    return name;
}

void PrintTo(const RoundingCase& c, std::ostream* os)
{
    *os << nameOf(c);
}

class RoundingTable : public ::testing::TestWithParam<RoundingCase>
{};

TEST_P(RoundingTable, RoundsHalfToEven)
{
    const RoundingCase c = GetParam();
    const double result =
        c.kind == RoundingCase::Amount ? Rounding::amount(c.value, c.code) : Rounding::ratio(c.value, c.code);
    EXPECT_EQ(result, c.expected) << "code " << c.code << " value " << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, RoundingTable,
    ::testing::Values(RoundingCase{RoundingCase::Amount, 2, 12.5, 10}, // 2.5 fives -> 2
                      RoundingCase{RoundingCase::Amount, 2, 17.5, 20}, // 3.5 fives -> 4
                      RoundingCase{RoundingCase::Amount, 2, -12.5, -10},
                      RoundingCase{RoundingCase::Amount, 2, 13, 15},
                      RoundingCase{RoundingCase::Amount, 1, 2.5, 2},
                      RoundingCase{RoundingCase::Amount, 1, 3.5, 4},
                      RoundingCase{RoundingCase::Amount, 1, -1.5, -2},
                      RoundingCase{RoundingCase::Amount, 3, 25, 20},
                      RoundingCase{RoundingCase::Amount, 3, 35, 40},
                      RoundingCase{RoundingCase::Amount, 3, 1234.56, 1230},
                      // the stored double of 2.675 lies just below it
                      RoundingCase{RoundingCase::Amount, 0, 2.675, 2.67},
                      RoundingCase{RoundingCase::Amount, 0, 0.125, 0.12},
                      RoundingCase{RoundingCase::Amount, 0, 0.375, 0.38},
                      RoundingCase{RoundingCase::Amount, 0, 1.005, 1.0},
                      RoundingCase{RoundingCase::Amount, 7, 19.999, 20.0}),
    [](const ::testing::TestParamInfo<RoundingCase>& info) { return nameOf(info.param); });

// 44.9 is not a half, so tens rounding simply takes the nearer ten, 40.
INSTANTIATE_TEST_SUITE_P(Ratios, RoundingTable,
                         ::testing::Values(RoundingCase{RoundingCase::Ratio, 0, 42.5, 42},
                                           RoundingCase{RoundingCase::Ratio, 0, 43.5, 44},
                                           RoundingCase{RoundingCase::Ratio, 1, 12.5, 10},
                                           RoundingCase{RoundingCase::Ratio, 1, 17.5, 20},
                                           RoundingCase{RoundingCase::Ratio, 2, 25, 20},
                                           RoundingCase{RoundingCase::Ratio, 2, 35, 40},
                                           RoundingCase{RoundingCase::Ratio, 2, 44.9, 40}),
                         [](const ::testing::TestParamInfo<RoundingCase>& info) { return nameOf(info.param); });

} // namespace
