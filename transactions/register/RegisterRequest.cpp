/*
 * Keeps one process-wide request to the register: either a drill-down or an account to show, each
 * set by its ask method and marked pending, until clear() resets every field.
 */
#include "transactions/register/RegisterRequest.h"

RegisterRequest& RegisterRequest::instance()
{
    static RegisterRequest request;
    return request;
}

void RegisterRequest::askDrillDown(int category1, const QString& typeLetter, const PeriodRange& first,
                                   const PeriodRange& second)
{
    // The two kinds exclude each other: each ask resets the other kind's fields.
    drillDown = DrillDown{true, category1, typeLetter, first, second};
    accountDrillDown = false;
    accountPrefix.clear();
    pending = true;
}

void RegisterRequest::askAccount(const QString& prefix)
{
    drillDown = DrillDown();
    accountDrillDown = true;
    accountPrefix = prefix;
    pending = true;
}

void RegisterRequest::clear()
{
    *this = RegisterRequest();
}
