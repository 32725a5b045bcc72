/*
 * Tests FiscalYear::of with a table of boundary cases. Each case is run through both the
 * year-and-month form and the QDate form, and both must give the same result. A fiscal year takes
 * the number of the calendar year it ends in; for example, with years beginning in July, June 2024
 * is 2024 and July 2024 is 2025.
 */
#include "shell/FiscalYear.h"

#include <QDate>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

struct FiscalCase
{
    int year;
    int month;
    int yearBegins;
    int expected;
};

// "Year2024Month7Begins7": the case's values, as its name.
std::string nameOf(const FiscalCase& c)
{
    return "Year" + std::to_string(c.year) + "Month" + std::to_string(c.month) + "Begins" +
           std::to_string(c.yearBegins);
}

// gtest calls this to print a parameter in failure messages, so a failing case shows up under its
// readable name.
void PrintTo(const FiscalCase& c, std::ostream* os)
{
    *os << nameOf(c);
}

class FiscalYearTable : public ::testing::TestWithParam<FiscalCase>
{};

TEST_P(FiscalYearTable, NamesTheYearByTheCalendarYearItEndsIn)
{
    const FiscalCase c = GetParam();
    EXPECT_EQ(FiscalYear::of(c.year, c.month, c.yearBegins), c.expected);
    EXPECT_EQ(FiscalYear::of(QDate(c.year, c.month, 15), c.yearBegins), c.expected);
}

// A begin month of 0 or 13 counts as January, so the fiscal year is the plain calendar year.
INSTANTIATE_TEST_SUITE_P(Boundaries, FiscalYearTable,
                         ::testing::Values(FiscalCase{2024, 1, 1, 2024}, FiscalCase{2024, 12, 1, 2024},
                                           FiscalCase{2024, 6, 7, 2024}, FiscalCase{2024, 7, 7, 2025},
                                           FiscalCase{2024, 12, 7, 2025}, FiscalCase{2025, 1, 7, 2025},
                                           FiscalCase{2024, 11, 12, 2024}, FiscalCase{2024, 12, 12, 2025},
                                           // an impossible month of beginning counts as January
                                           FiscalCase{2024, 12, 0, 2024}, FiscalCase{2024, 12, 13, 2024}),
                         [](const ::testing::TestParamInfo<FiscalCase>& info) { return nameOf(info.param); });

} // namespace
