#pragma once
// Statements the tests run beside the code under test: values always bound by name.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class DbTransaction;

namespace TestSql {

// Runs one statement; returns its output row (RETURNING, EXECUTE PROCEDURE), if any.
QVariantList exec(DbTransaction& tr, const QString& sql, const QVariantMap& params = {});
// All rows of a select.
std::vector<QVariantList> rows(DbTransaction& tr, const QString& sql, const QVariantMap& params = {});
// First column of the first row; an invalid QVariant when there is no row.
QVariant firstValue(const std::vector<QVariantList>& rows);

// "INSERT INTO table (...) VALUES (...) RETURNING key" for the given column values, and the
// values to bind to it.
struct Insert
{
    QString sql;
    QVariantMap params;
};
Insert insert(const QString& table, const QVariantMap& columns, const QString& returning);

// Removes the household categories, places and purposes the shipped database starts with (the
// built-in rows stay), for tests that count what they add themselves.
inline const char RemoveStarterCategories[] =
    "DELETE FROM TITLES WHERE TITYPE IN ('C1', 'C2', 'C3') AND COALESCE(TISYS, 0) = 0";

} // namespace TestSql

// Name of an amount column, spelt out here rather than taken from the code under test: kind 'D',
// 'C' or 'I', slot 1..30, side "DEB" or "CRE".
QString amountColumn(char kind, int slot, const char* side);
// The 180 amount columns in table order.
QStringList allAmountColumns();
