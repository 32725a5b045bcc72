#pragma once
#include <QString>

// A realistic large database for the benchmarks: ten years of a household with 30 accounts of
// each kind, more than 100,000 actual transactions of every type (income, expenses, transfers,
// investments, savings, special projects, reimbursables), categories and custom lists, some
// forecast rows and scheduled definitions. Generated once from the shipped empty database with a
// fixed seed and kept in the build folder; every benchmark works on its own copy.
class LargeDatabase
{
public:
    static constexpr int Years = 10;
    static constexpr int TransactionsPerDay = 30; // 15 to 45 a day: about 110,000 in ten years

    // The generated file (made when missing or older than the shipped database).
    static QString path();
    // A fresh copy for one benchmark run, with forced writes off.
    static QString copy(const QString& name);
};
