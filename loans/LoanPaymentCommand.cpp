/*
 * Parses the loan-payment command line into checked numbers and codes, hands them to
 * LoanPaymentAmount, and prints the period count and the payment rounded to cents. Each unusable
 * input stops at the first failing check with one message on err and exit code 2.
 * LoanPaymentCommand wraps a run with streams on the process's standard output and error, for the
 * command registry.
 */
#include "loans/LoanPaymentCommand.h"

#include "loans/LoanPayment.h"
#include "shell/ConsoleCommands.h"

#include <QCommandLineParser>
#include <QLocale>
#include <QTextStream>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

// Numbers as typed in a console: plain digits with "." as the decimal point, nothing else.
std::optional<double> number(const QString& text, double low, double high)
{
    bool ok = false;
    // The C locale takes only "." as the decimal point, so "1,5" fails whatever the system locale;
    // the isfinite check keeps out any infinity or NaN the conversion may give.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value) || value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<int> code(const QString& text, const QStringList& names)
{
    // Names are matched trimmed and lower-cased, and the code is the position plus 1: "Bi-Weekly"
    // gives 2, the value of BiWeekly and CompoundedBiWeekly in LoanCodes.
    const int at = names.indexOf(text.trimmed().toLower());
    return at < 0 ? std::nullopt : std::optional<int>(at + 1);
}

} // namespace

int RunLoanPaymentCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QCommandLineParser parser;
    // Single-dash words count as long options, so -amount works like --amount.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption amount(QStringLiteral("amount"), QStringLiteral("Loan amount."), QStringLiteral("AMOUNT"));
    const QCommandLineOption rate(QStringLiteral("rate"), QStringLiteral("Yearly interest rate in percent."),
                                  QStringLiteral("PERCENT"));
    const QCommandLineOption years(QStringLiteral("years"), QStringLiteral("Amortization years."), QStringLiteral("N"),
                                   QStringLiteral("0"));
    const QCommandLineOption months(QStringLiteral("months"), QStringLiteral("Amortization months."), QStringLiteral("N"),
                                    QStringLiteral("0"));
    const QCommandLineOption frequency(QStringLiteral("frequency"),
                                       QStringLiteral("monthly, bi-weekly, weekly or semi-monthly."),
                                       QStringLiteral("NAME"), QStringLiteral("monthly"));
    const QCommandLineOption compounding(QStringLiteral("compounding"),
                                         QStringLiteral("monthly, bi-weekly or annually (bi-weekly payments)."),
                                         QStringLiteral("NAME"), QStringLiteral("monthly"));
    const QCommandLineOption residual(QStringLiteral("residual"), QStringLiteral("Residual value paid at the end."),
                                      QStringLiteral("AMOUNT"), QStringLiteral("0"));
    parser.addOptions({amount, rate, years, months, frequency, compounding, residual});
    const auto refuse = [&err](const QString& text) {
        err << "loan-payment: " << text << '\n';
        err.flush();
        return 2;
    };
    // Unknown options and options missing their value end here with the parser's own message.
    if (!parser.parse(arguments))
        return refuse(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return refuse(QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first().left(80)));
    if (!parser.isSet(amount) || !parser.isSet(rate))
        return refuse(QStringLiteral("--amount and --rate are required"));

    // Ranges: amount 0.01 to 1e12, rate 0 to 100, years 0 to 100, months 0 to 1200, residual 0 to
    // 1e12.
    const std::optional<double> principal = number(parser.value(amount), 0.01, 1e12);
    const std::optional<double> percent = number(parser.value(rate), 0, 100);
    const std::optional<double> y = number(parser.value(years), 0, 100);
    const std::optional<double> m = number(parser.value(months), 0, 1200);
    const std::optional<double> balloon = number(parser.value(residual), 0, 1e12);
    const std::optional<int> pf = code(parser.value(frequency), {QStringLiteral("monthly"), QStringLiteral("bi-weekly"),
                                                                 QStringLiteral("weekly"), QStringLiteral("semi-monthly")});
    const std::optional<int> comp = code(parser.value(compounding), {QStringLiteral("monthly"), QStringLiteral("bi-weekly"),
                                                                     QStringLiteral("annually")});
    // All values are parsed first and then checked in this order, so the message names the first
    // option that fails.
    if (!principal)
        return refuse(QStringLiteral("the amount must be a number above 0"));
    if (!percent)
        return refuse(QStringLiteral("the rate must be a percentage from 0 to 100"));
    // Fractional terms such as 2.5 years are refused, since the int casts below would drop the
    // fraction.
    if (!y || !m || *y != std::floor(*y) || *m != std::floor(*m))
        return refuse(QStringLiteral("years and months must be whole numbers (up to 100 years)"));
    // The residual is checked against the amount only after the amount itself has passed.
    if (!balloon || *balloon > *principal)
        return refuse(QStringLiteral("the residual value must be a number from 0 to the amount"));
    if (!pf)
        return refuse(QStringLiteral("the frequency must be monthly, bi-weekly, weekly or semi-monthly"));
    if (!comp)
        return refuse(QStringLiteral("the compounding must be monthly, bi-weekly or annually"));

    QString whyNot;
    const std::optional<double> payment =
        LoanPaymentAmount(*pf, *comp, *principal, *percent, int(*y), int(*m), *balloon, &whyNot);
    // The refusals left here come from LoanPaymentAmount: 0 years and 0 months, for example, give
    // no period.
    if (!payment)
        return refuse(whyNot);
    // The period count is worked out again for the output; the payment is rounded to cents, so
    // 106.6185 prints 106.62.
    out << "Payments: " << LoanPeriods(*pf, int(*y), int(*m)) << '\n'
        << "Payment: " << QString::number(std::round(*payment * 100) / 100, 'f', 2) << '\n';
    out.flush();
    return 0;
}

ConsoleCommand LoanPaymentCommand()
{
    return {QStringLiteral("loan-payment"),
            QStringLiteral("loan-payment --amount AMOUNT --rate PERCENT --years N [--months N] [--frequency NAME] "
                           "[--compounding NAME] [--residual AMOUNT]"),
            QStringLiteral("the periodic payment of a loan"), [](const QStringList& arguments) {
                // Fresh streams over standard output and error for each run.
                QTextStream out(stdout), err(stderr);
                return RunLoanPaymentCommand(arguments, out, err);
            }};
}
