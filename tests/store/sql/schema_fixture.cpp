#include "schema_fixture.h"

#include "TestDatabase.h"
#include "store/db/DbStatement.h"

#include <QDate>

namespace {

void bindAll(DbStatement& statement, const QVariantMap& params)
{
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        statement.bind(it.key(), it.value());
}

} // namespace

QString amountColumn(char kind, int slot, const char* side)
{
    return QStringLiteral("TR%1ACC%2%3AA")
        .arg(QLatin1Char(kind))
        .arg(slot, 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(side));
}

QStringList allAmountColumns()
{
    QStringList names;
    for (char kind : {'D', 'C', 'I'})
        for (int slot = 1; slot <= 30; ++slot)
            names << amountColumn(kind, slot, "DEB") << amountColumn(kind, slot, "CRE");
    return names;
}

void SchemaFixture::SetUp()
{
    path = TestDatabase::freshCopy(dir.path());
    db = Database::attach(path);
    tr = std::make_unique<DbTransaction>(*db, DbTransaction::Mode::ReadWrite);
}

void SchemaFixture::TearDown()
{
    tr.reset();
    db.reset();
}

QVariantList SchemaFixture::exec(const QString& sql, const QVariantMap& params)
{
    DbStatement statement(*tr, sql);
    bindAll(statement, params);
    return statement.execute();
}

std::vector<QVariantList> SchemaFixture::rows(const QString& sql, const QVariantMap& params)
{
    DbStatement statement(*tr, sql);
    bindAll(statement, params);
    auto cursor = statement.open();
    return cursor->fetchAll();
}

QVariant SchemaFixture::value(const QString& sql, const QVariantMap& params)
{
    const auto result = rows(sql, params);
    if (result.empty() || result.front().isEmpty())
        return {};
    return result.front().front();
}

DbError SchemaFixture::errorOf(const QString& sql, const QVariantMap& params)
{
    try {
        exec(sql, params);
    } catch (const DbError& e) {
        return e;
    }
    ADD_FAILURE() << "no error from: " << sql.toStdString();
    return DbError(QStringLiteral("no error"));
}

int SchemaFixture::insertTransaction(const QString& st, int typeId, const QDate& date, std::optional<int> order,
                                     const QVariantMap& amounts)
{
    QString columns = QStringLiteral("TRST, TRTYPEID, TRDATE, TRORDER");
    QString values = QStringLiteral(":st, :type, :date, :ord");
    QVariantMap params{{QStringLiteral("st"), st},
                       {QStringLiteral("type"), typeId},
                       {QStringLiteral("date"), date},
                       {QStringLiteral("ord"), order ? QVariant(*order) : QVariant()}};
    for (auto it = amounts.cbegin(); it != amounts.cend(); ++it) {
        columns += QStringLiteral(", ") + it.key();
        values += QStringLiteral(", :") + it.key();
        params.insert(it.key(), it.value());
    }
    return exec(QStringLiteral("INSERT INTO TRANSACTIONS (%1) VALUES (%2) RETURNING TRID").arg(columns, values), params)
        .value(0)
        .toInt();
}
