/*
 * Merges the fixed TRST, TRTYPEID, TRDATE and TRORDER columns over the caller's amounts, inserts
 * the row into TRANSACTIONS and returns its new TRID as an int.
 */
#include "schema_fixture.h"

int SchemaFixture::insertTransaction(const QString& st, int typeId, const QDate& date, std::optional<int> order,
                                     const QVariantMap& amounts)
{
    QVariantMap columns = amounts;
    columns.insert(QStringLiteral("TRST"), st);
    columns.insert(QStringLiteral("TRTYPEID"), typeId);
    columns.insert(QStringLiteral("TRDATE"), date);
    columns.insert(QStringLiteral("TRORDER"), order ? QVariant(*order) : QVariant());
    return insert(QStringLiteral("TRANSACTIONS"), columns, QStringLiteral("TRID")).toInt();
}
