#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "store/dataset/Dataset.h"

class RecordSet;
class Tdm;

// The lines of one loan (`qMortgageTerms`, tag 120: first terms, extra payments and renewals,
// by date) and the rules of editing them: the suggested payment, the amortization following the
// term, the line-type rules, the defaults of a saved line, which cells apply to which line and
// loan type. Every saved or deleted line regenerates both schedules.
class LoanTerms : public QObject
{
    Q_OBJECT
public:
    explicit LoanTerms(QObject* parent = nullptr);
    ~LoanTerms() override;

    void open(Tdm& module, int loanId, int loanType);
    void close();
    bool isOpen() const;
    Dataset* dataset() const { return dataset_.data(); }
    int loanId() const { return loanId_; }
    int loanType() const { return loanType_; }
    // The loan's type changed: suggestions and cell rules follow it.
    void setLoanType(int loanType);

    // The grid columns the loan type shows, in order.
    static QStringList shownFields(int loanType);
    // Whether a cell applies to its line (cells that do not are drawn silver and locked).
    bool applies(int row, const QString& field) const;
    // "Payment without Property Tax" of a row (the edit buffer on the current row).
    std::optional<double> paymentWithoutTax(int row) const;

    // A new line at the end (the rules give it its loan on posting).
    void addLine();
    // Deletes the lines (row numbers) in one transaction, then regenerates the schedules.
    // A database refusal is shown as its text and keeps the lines. Returns how many went.
    int deleteRows(QList<int> rows);
    // Posts a pending line; an untouched new line is dropped. False when the line was refused
    // (its message has been shown and the line stays in edit).
    bool finishEditing();

    // RECALCULATE_MORTGAGE for scenario 0 (both), 1 or 2, then the lines are read again (a
    // renewal shows the balance it continues). Scenario 0 and 1 mark the net worth stale.
    void recalculate(int scenario);
    // The schedules were regenerated since the section last showed them.
    bool scheduleStale() const { return scheduleStale_; }
    void clearScheduleStale() { scheduleStale_ = false; }

    // Active first terms of the loan other than a line (`qFirstTermCount`).
    int activeFirstTermCount(const QVariant& exceptLine = QVariant()) const;

    struct PriorBalance
    {
        double balance = 0;
        QVariant dateEnd; // QDate or null
    };
    // SELECT_MT_PRIOR_BALANCE for a date and line (0: none).
    PriorBalance priorBalance(const QVariant& date, int line) const;

signals:
    // The schedules were regenerated (a line saved or deleted, or a recalculation).
    void schedulesChanged(int scenario);
    // Something the user should read in the status bar ("No payment is suggested: ...").
    void notice(const QString& text);

private:
    void bindRules();
    void fieldChanged(RecordSet& r, const QString& field);
    void suggestPayment(RecordSet& r);
    void lineTypeChanged(RecordSet& r);
    void renewalDateChanged(RecordSet& r);
    void applyDefaults(RecordSet& r);
    void afterWrite();

    QPointer<Tdm> module_;
    QPointer<Dataset> dataset_;
    int loanId_ = 0;
    int loanType_ = 1;
    bool recomputing_ = false;
    bool scheduleStale_ = false;
};
