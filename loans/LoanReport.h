#pragma once
#include <QDate>
#include <QList>
#include <QString>

class LoanSchedule;

// A summary line as the section shows it: label, value text and a hint.
struct LoanSummaryLine
{
    QString label;
    QString value;
    QString hint;
};

// The summary of a schedule: its summary rows (payoff date, loan term, time remaining), then
// the total interest and the total cost of its payments, and, given the schedule to compare
// with, the interest this one saves against it (negative when it costs more).
QList<LoanSummaryLine> LoanSummaryLines(const LoanSchedule& schedule, const LoanSchedule* compareWith);

// Both schedules of a loan as a printable and exportable report.
struct LoanReport
{
    struct Payment
    {
        int period = 0;
        QDate date;
        double interest = 0;
        double principal = 0;
        double balance = 0;
    };
    struct Scenario
    {
        QString title;
        QList<LoanSummaryLine> summary;
        QList<Payment> payments;
    };
    QString loanName;
    QList<Scenario> scenarios;

    static LoanReport of(const QString& loanName, const LoanSchedule& schedule, const LoanSchedule& alternative);

    // The report as an HTML page (every text escaped), for printing and PDF.
    QString html() const;
    // The report as a workbook: one sheet per schedule, its summary above its payments. The file
    // is replaced only when complete; false with the reason otherwise.
    bool writeXlsx(const QString& path, QString* error) const;
};
