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

    // Currencies as an editable list; codes are made upper case and unique by the database.
    static QString currencyInsert();
    static QString currencyUpdate();
    static QString currencyDelete();
    static QString currencyRefresh();
    // Exchange rates: one unit of RDFROM is RDRATE units of RDTO.
    static QString rates();
    static QString rateInsert();
    static QString rateUpdate();
    static QString rateDelete();
    static QString rateRefresh();

    // The budget categories offered for a transaction type (:TYPEID): those of its class, and for
    // type 7 those of class 4 as well; deleted ones are left out.
    static QString category1Dropdown();
    // The register's filter lists: the items used by actual transactions in the date window
    // (:DateFrom, :DateThru). Line 4 ("--  and Grid Filter") takes the register's conditions.
    static QString categoryFilter(int column); // 1 budget categories, 2 places, 3 purposes
    static QString remarkFilter();
    static QString typeFilter();
    static constexpr int FilterConditionLine = 4;
};
