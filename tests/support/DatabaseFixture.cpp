/*
 * Each test gets a private copy of the template database in its own temporary folder, attached,
 * with one read-write transaction open on it. Every helper runs its statement through that
 * transaction using TestSql, so nothing is committed until commit() is called. errorOf turns a
 * thrown DbError into its result.
 */
#include "DatabaseFixture.h"

#include "TestDatabase.h"

void DatabaseFixture::SetUp()
{
    path = TestDatabase::freshCopy(dir.path());
    db = Database::attach(path);
    tr = std::make_unique<DbTransaction>(*db, DbTransaction::Mode::ReadWrite);
}

void DatabaseFixture::TearDown()
{
    // The transaction was opened on *db, so it has to be released before the attachment it refers
    // to.
    tr.reset();
    db.reset();
}

QVariantList DatabaseFixture::exec(const QString& sql, const QVariantMap& params)
{
    return TestSql::exec(*tr, sql, params);
}

std::vector<QVariantList> DatabaseFixture::rows(const QString& sql, const QVariantMap& params)
{
    return TestSql::rows(*tr, sql, params);
}

QVariant DatabaseFixture::value(const QString& sql, const QVariantMap& params)
{
    return TestSql::firstValue(rows(sql, params));
}

DbError DatabaseFixture::errorOf(const QString& sql, const QVariantMap& params)
{
    try {
        exec(sql, params);
    } catch (const DbError& e) {
        return e;
    }
    // A non-fatal failure, so the test goes on; the placeholder error stands in for the one that
    // was expected.
    ADD_FAILURE() << "no error from: " << sql.toStdString();
    return DbError(QStringLiteral("no error"));
}

QVariant DatabaseFixture::insert(const QString& table, const QVariantMap& columns, const QString& returning)
{
    const TestSql::Insert statement = TestSql::insert(table, columns, returning);
    return exec(statement.sql, statement.params).value(0);
}
