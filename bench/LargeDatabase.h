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

    // How many transactions a day the ten years hold on average (from half to one and a half
    // times as many on one day), and the file they are kept in.
    struct Size
    {
        int transactionsPerDay;
        const char* fileName;
    };
    static constexpr Size Standard{TransactionsPerDay, "large.mdb"};
    static constexpr Size Soak{55, "large-200k.mdb"}; // about 200,000 for the long-use run

    // The generated file (made when missing or older than the shipped database).
    static QString path(const Size& size = Standard);
    // A fresh copy for one benchmark run, with forced writes off.
    static QString copy(const QString& name, const Size& size = Standard);
};
