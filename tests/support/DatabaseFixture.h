#pragma once
#include "QtPrinters.h"
#include "TempDir.h"
#include "TestSql.h"
#include "store/db/Database.h"
#include "store/db/DbError.h"
#include "store/db/DbTransaction.h"

#include <QVariant>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// A fresh copy of the database built from store/sql, attached without a data module, with one
// read-write transaction. Statements bind their values by name; nothing is committed unless a
// test commits.
class DatabaseFixture : public ::testing::Test
{
public:
    // Runs one statement; returns its output row (RETURNING, EXECUTE PROCEDURE), if any.
    QVariantList exec(const QString& sql, const QVariantMap& params = {});
    // All rows of a select.
    std::vector<QVariantList> rows(const QString& sql, const QVariantMap& params = {});
    // First column of the first row; an invalid QVariant when there is no row.
    QVariant value(const QString& sql, const QVariantMap& params = {});
    // The error a statement raises; fails the test when it succeeds.
    DbError errorOf(const QString& sql, const QVariantMap& params = {});
    void commit() { tr->commit(); }
    // A row of a table from its column values; returns the value of the `returning` column.
    QVariant insert(const QString& table, const QVariantMap& columns, const QString& returning);

protected:
    void SetUp() override;
    void TearDown() override;

    TempDir dir;
    QString path;
    std::unique_ptr<Database> db;
    std::unique_ptr<DbTransaction> tr;
};
