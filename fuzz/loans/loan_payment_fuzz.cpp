// The loan-payment command reads whatever is typed after it: any argument list must end in a
// payment that is a finite number, or in a refusal that says why, never in a crash.
#include "loans/LoanPaymentCommand.h"

#include <QString>
#include <QTextStream>
#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QStringList arguments{QStringLiteral("tallicor")};
    arguments += text.split(QLatin1Char('\n'));
    QString printed, refused;
    QTextStream out(&printed), err(&refused);
    const int code = RunLoanPaymentCommand(arguments, out, err);
    if (code == 0) {
        const qsizetype at = printed.indexOf(QStringLiteral("Payment: "));
        if (at < 0)
            std::abort();
        bool ok = false;
        const double payment = printed.mid(at + 9).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(payment))
            std::abort();
    } else if (code != 2 || refused.isEmpty()) {
        std::abort();
    }
    return 0;
}
