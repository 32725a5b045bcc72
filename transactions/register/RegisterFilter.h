#pragma once
#include "transactions/register/DateWindow.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QVariantMap>
#include <optional>

// The columns of the register that take a filter.
enum class FilterColumn { Type, Date, Budget, Place, Purpose, Comment };

// A year with a first and a last month (calendar periods TRFY, TRPN).
struct PeriodRange
{
    int year = 0;
    int fromMonth = 0;
    int toMonth = 0;
    bool isSet() const { return year != 0; }
};

// What another section asks the register to show: the rows of a budget category and type letter
// in up to two period ranges (the dashboards).
struct DrillDown
{
    bool active = false;
    int category1 = 0;  // TRCAT1; 0 = any
    QString typeLetter; // TRTYPE: "I", "E", "F", "V"; empty = any
    PeriodRange first;
    PeriodRange second;
};

// The conditions of the rows one condition kind adds, each line "  AND <condition>", with the
// values they name. Every value a user chose is bound; the only names pasted are columns of the
// schema.
struct ConditionLines
{
    QString gridFilter; // column filters
    QString drillDown;
    QString nonZero;
    QVariantMap values;

    QString joined() const;
};

// Everything that decides which actual rows the register shows: the date window, the column
// filters, a drill-down request and the non-zero filter of one account. The register's query,
// its subtotal rows, its filter lists and the deletion of everything shown are all built from
// one such object, so they always select the same rows.
class RegisterFilter
{
public:
    QDate dateFrom = DateWindow::earliest();
    QDate dateThru = DateWindow::thru(QDate::currentDate());
    // The column filters, the drill-down and the non-zero filter take part only while active.
    bool filterActive = false;
    QMap<FilterColumn, QString> columnFilters; // as typed
    DrillDown drillDown;
    QString nonZeroPrefix; // "TRDACC07": rows with an amount in that account; empty = none

    bool columnFilterSet() const;
    bool nonZeroFilter() const { return !nonZeroPrefix.isEmpty(); }
    // The "Toggle Filter" button is shown down.
    bool toggleShownDown() const { return filterActive && (columnFilterSet() || drillDown.active || nonZeroFilter()); }
    void clearFilters();

    // The condition lines, with the filter of one column left out (a filter list of that column
    // offers the values the other conditions leave). Raises ColumnFilterError for a value that
    // cannot be read and for an account prefix that is not one of the schema's.
    ConditionLines conditions(std::optional<FilterColumn> except = std::nullopt) const;

    // "T.TRST = '1' AND <date window> <conditions>" and its values (DateFrom, DateThru included):
    // exactly the actual rows the register shows.
    QString whereClause() const;
    QVariantMap whereValues() const;

    // True for "TR" + D, C or I + "ACC" + 01 .. 30.
    static bool isAccountPrefix(const QString& prefix);
    // The transaction column a filter works on: TRTYPEID, TRDATE, TRCAT1, TRCAT2, TRCAT3, TRRMK.
    static QString fieldOf(FilterColumn column);
};
