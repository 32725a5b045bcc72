#pragma once
#include "transactions/register/RegisterFilter.h"

#include <QDate>

// What another section asks of the register before it switches to it: a drill-down from a
// dashboard cell, or the non-zero rows of one account over all dates from the accounts overview.
// The request is consumed by the register's next query build and stays in force until
// "Clear Filter".
struct RegisterRequest
{
    static RegisterRequest& instance();

    DrillDown drillDown;       // DrillDownActive and its items
    bool accountDrillDown = false;
    QString accountPrefix;     // "TRDACC07" with accountDrillDown
    bool keepDateThru = false; // the caller chose the last date itself
    QDate dateThru;
    bool pending = false;      // set by the callers; the register takes the request when shown

    // A dashboard cell: rows of a budget category (0 = any) and type letter in the ranges.
    void askDrillDown(int category1, const QString& typeLetter, const PeriodRange& first,
                      const PeriodRange& second = PeriodRange());
    // The accounts overview: the rows with an amount in the account.
    void askAccount(const QString& prefix);
    void clear();
};
