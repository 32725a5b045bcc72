#pragma once
#include "DatabaseFixture.h"

#include <QDate>
#include <optional>

// The database built from store/sql, attached without a data module (see DatabaseFixture), with
// what the schema tests add to it.
class SchemaFixture : public DatabaseFixture
{
public:
    int count(const QString& sql, const QVariantMap& params = {}) { return value(sql, params).toInt(); }

    // A transaction row: TRST, type, date, optional order and amounts by column name.
    int insertTransaction(const QString& st, int typeId, const QDate& date, std::optional<int> order,
                          const QVariantMap& amounts = {});
};
