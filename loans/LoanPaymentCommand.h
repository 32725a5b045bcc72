#pragma once
#include <QStringList>

class QTextStream;
struct ConsoleCommand;

// "tallicor loan-payment": the payment a loan's first term would suggest, from the command line.
//   loan-payment --amount 300000 --rate 5 --years 25 [--months 0] [--frequency monthly]
//                [--compounding monthly] [--residual 0]
// Prints the number of payments and the payment, or says what is wrong with the input.
// Returns 0, or 2 for input it cannot use. `arguments` starts with the program's name.
int RunLoanPaymentCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

// The command for the program's command registry.
ConsoleCommand LoanPaymentCommand();
