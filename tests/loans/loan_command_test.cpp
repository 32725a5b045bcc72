// "tallicor loan-payment": the suggested payment from the command line, and what it refuses.
#include "NamedCase.h"
#include "loans/LoanPaymentCommand.h"
#include "shell/ConsoleCommands.h"

#include <QTextStream>
#include <gtest/gtest.h>

namespace {

// NamedCase gives each case its test name; the exit code decides which stream must hold `printed`.
struct CommandCase : NamedCase
{
    const char* arguments; // separated by blanks
    int code;
    const char* printed; // what standard output or standard error contains
};

class LoanPaymentCommandTest : public testing::TestWithParam<CommandCase>
{
};

TEST_P(LoanPaymentCommandTest, PrintsThePaymentOrSaysWhatIsWrong)
{
    const CommandCase& c = GetParam();
    // "tallicor" stands in the program-name position, so the options start at the second entry.
    QStringList arguments{"tallicor"};
    // SkipEmptyParts keeps doubled blanks from becoming empty arguments.
    arguments += QString::fromUtf8(c.arguments).split(' ', Qt::SkipEmptyParts);
    QString out, err;
    QTextStream o(&out), e(&err);
    EXPECT_EQ(RunLoanPaymentCommand(arguments, o, e), c.code);
    // Success prints to standard output and leaves standard error empty; a refusal does the
    // reverse.
    const QString& text = c.code == 0 ? out : err;
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.printed))) << text.toStdString();
    EXPECT_TRUE(c.code == 0 ? err.isEmpty() : out.isEmpty());
}

// Refusals exit with 2. For example, 12000 at 0 % over 2 years is 24 payments of 12000 / 24 =
// 500.00.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoanPaymentCommandTest,
    testing::Values(
        CommandCase{{"Monthly"}, "--amount 300000 --rate 5 --years 25", 0, "Payments: 300\nPayment: 1753.77\n"},
        CommandCase{{"SemiMonthly"}, "--amount 1000 --rate 12 --months 1 --frequency semi-monthly", 0, "Payments: 2\n"},
        CommandCase{{"Residual"}, "--amount 35000 --rate 6.9 --years 5 --residual 12000", 0, "Payments: 60\n"},
        CommandCase{{"ZeroRate"}, "--amount 12000 --rate 0 --years 2", 0, "Payment: 500.00\n"},
        CommandCase{{"NoPeriod"}, "--amount 1000 --rate 5 --years 0", 2, "shorter than one payment period"},
        CommandCase{{"MissingRate"}, "--amount 1000 --years 1", 2, "--amount and --rate are required"},
        CommandCase{{"LocaleNumber"}, "--amount 1.000,50 --rate 5 --years 1", 2, "the amount must be a number"},
        CommandCase{{"NotANumber"}, "--amount nan --rate 5 --years 1", 2, "the amount must be a number"},
        CommandCase{{"RateAbove100"}, "--amount 1000 --rate 150 --years 1", 2, "percentage from 0 to 100"},
        CommandCase{{"HalfYear"}, "--amount 1000 --rate 5 --years 1.5", 2, "whole numbers"},
        CommandCase{{"ResidualAboveAmount"}, "--amount 1000 --rate 5 --years 1 --residual 2000", 2, "residual value"},
        CommandCase{{"UnknownFrequency"}, "--amount 1000 --rate 5 --years 1 --frequency daily", 2, "frequency"},
        CommandCase{{"UnknownOption"}, "--amount 1000 --rate 5 --years 1 --color red", 2, "Unknown option"}),
    CaseName());

TEST(LoanPaymentCommandRegistry, TheProgramOffersTheCommand)
{
    // The command is registered first, so both the lookup by name and the usage text can find it.
    ConsoleCommands::add(LoanPaymentCommand());
    const ConsoleCommand* command = ConsoleCommands::find("loan-payment");
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(ConsoleCommands::usage().contains("loan-payment --amount AMOUNT"));
}

} // namespace
