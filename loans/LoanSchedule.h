#pragma once
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>

#include "store/dataset/Dataset.h"

class Tdm;

// One of a loan's two payment schedules (scenario 1 the schedule, 2 the alternative): its
// payment rows (`qMortgagePayments1/2`) and its summary rows with their labels
// (`qMPaymentSummary1/2`), read from the rows RECALCULATE_MORTGAGE wrote.
class LoanSchedule : public QObject
{
    Q_OBJECT
public:
    explicit LoanSchedule(int scenario, QObject* parent = nullptr);
    ~LoanSchedule() override;

    int scenario() const { return scenario_; }
    void open(Tdm& module, int loanId);
    void close();
    bool isOpen() const;
    // Reads both lists again (after a recalculation).
    void refresh();
    // RECALCULATE_MORTGAGE_TERM: summary row -3 as of a day (today on showing the section).
    void refreshTimeRemaining(const QDate& today);

    Dataset* payments() const { return payments_.data(); }
    Dataset* summary() const { return summary_.data(); }

    struct Totals
    {
        double interest = 0;
        double principal = 0;
        double cost() const { return interest + principal; }
        int payments = 0;
    };
    // Sums of the payment rows.
    Totals totals() const;

    // The text of a summary row: a date for the payoff date, "2 years, 3 months and 10 days"
    // for durations ("0" when all are zero), empty when the schedule has no payment.
    QString summaryText(int row) const;
    // The summary row -3 reads "0": the loan is paid off.
    bool paidOff() const;

    // The payment row of a year and month; when there is none, the next month, then January
    // of the next year, then today's year and month. -1 when none of them has a payment.
    int rowForPeriod(int year, int month, const QDate& today) const;

private:
    int findPeriod(int year, int month) const;

    int scenario_;
    int loanId_ = 0;
    QPointer<Tdm> module_;
    QPointer<Dataset> payments_;
    QPointer<Dataset> summary_;
};

// "2 years, 3 months and 10 days": each part when not zero, "0" when none is.
QString LoanDurationText(int years, int months, int days);
