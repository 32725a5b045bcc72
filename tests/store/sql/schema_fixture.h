#pragma once
#include "TempDir.h"
#include "store/db/Database.h"
#include "store/db/DbError.h"
#include "store/db/DbTransaction.h"

#include <QVariant>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

// A copy of the database built from store/sql, attached, with one read-write transaction.
// Statements bind their values by name; nothing is committed unless a test commits.
class SchemaFixture : public ::testing::Test
{
public:
    // Runs one statement; returns its output row (RETURNING, EXECUTE PROCEDURE), if any.
    QVariantList exec(const QString& sql, const QVariantMap& params = {});
    // All rows of a select.
    std::vector<QVariantList> rows(const QString& sql, const QVariantMap& params = {});
    // First column of the first row; an invalid QVariant when there is no row.
    QVariant value(const QString& sql, const QVariantMap& params = {});
    int count(const QString& sql, const QVariantMap& params = {}) { return value(sql, params).toInt(); }
    // The error a statement raises; fails the test when it succeeds.
    DbError errorOf(const QString& sql, const QVariantMap& params = {});
    void commit() { tr->commit(); }

    // A transaction row: TRST, type, date, optional order and amounts by column name.
    int insertTransaction(const QString& st, int typeId, const QDate& date, std::optional<int> order,
                          const QVariantMap& amounts = {});

protected:
    void SetUp() override;
    void TearDown() override;

    TempDir dir;
    QString path;
    std::unique_ptr<Database> db;
    std::unique_ptr<DbTransaction> tr;
};

// Name of an amount column: kind 'D', 'C' or 'I', slot 1..30, side "DEB" or "CRE".
QString amountColumn(char kind, int slot, const char* side);
// The 180 amount columns in table order.
QStringList allAmountColumns();
