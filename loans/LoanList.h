#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "store/dataset/Dataset.h"

class Tdm;

// The loans (TITLES rows of type '15', `qMortgages`, by number): the list the section bar's
// loan buttons and the loans section are built from. New loans come from INSERT_MORTGAGE; only
// the name and the type are ever changed; deleting a loan takes its lines and schedules with it.
class LoanList : public QObject
{
    Q_OBJECT
public:
    struct Item
    {
        int id = 0;
        QString name;
        int type = 1; // LoanCodes::LoanType
    };

    explicit LoanList(QObject* parent = nullptr);
    ~LoanList() override;

    void open(Tdm& module);
    void close();
    bool isOpen() const;
    Dataset* dataset() const { return dataset_.data(); }

    QList<Item> items() const;
    int count() const;
    // Moves to a loan; false (the list where it was) when there is none of that number.
    bool locate(int loanId);
    Item current() const; // id 0 when the list is empty or closed
    int lastId() const;   // 0 when there is none

    // A new loan ("New", a mortgage); the list moves to it. Returns its number.
    int insertLoan();
    // Names longer than the column are cut to it; an empty name becomes "New".
    void rename(int loanId, const QString& name);
    void setType(int loanId, int type);
    // Deletes the loan with its lines and schedules. Returns the loan shown next: the one after
    // it, else the one before, else 0.
    int deleteLoan(int loanId);

    static constexpr int NameLength = 60;

private:
    Dataset* requireOpen() const;

    QPointer<Tdm> module_;
    QPointer<Dataset> dataset_;
};
