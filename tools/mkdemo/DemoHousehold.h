#pragma once
#include <QDate>
#include <QString>

class DbTransaction;

// Fills an empty database with a sample household: three bank and cash accounts, a credit card
// and a brokerage account in three named account groups, budget categories, places and purposes, two years of
// everyday transactions ending on the given day, and the recurring bills and pay cheques whose
// forecast continues from there. Amounts come from a fixed seed, so every build gives the same
// file for the same day.
class DemoHousehold
{
public:
    explicit DemoHousehold(const QDate& today) : today_(today) {}

    // Writes everything in the transaction; returns the number of actual transactions.
    int fill(DbTransaction& transaction) const;

private:
    QDate today_;
};
