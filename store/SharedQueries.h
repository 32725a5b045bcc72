#pragma once
#include <QString>

// The statements of the data module's shared datasets, in one place.
class SharedQueries
{
public:
    static QString params();
    static QString paramRow(const QString& name);
    static QString paramUpdate();
    static QString currencies();
    static QString transactionTypes();
    // Needs :reimbursements, :special and :future ("True" turns the class on).
    static QString transactionTypesOffered();
    static QString categoryLookup(const QString& titleType);
    static QString accountKinds();
    static QString accountGroups();
    static QString accountGroupUpdate();
    static QString accountGroupRefresh();
    static QString recurrenceTypes();
    static QString dateFormats();
    // Needs :titype ("FY" or "FZ").
    static QString years();
    // Needs :titype.
    static QString nextCatId();
};
