/*
 * Runs the tests' own statements on a given transaction, each on a fresh DbStatement with every
 * parameter bound by name. It also builds INSERT statements from column maps and spells out the
 * amount column names the balance checks read.
 */
#include "TestSql.h"

#include "store/db/DbStatement.h"

namespace {

void bindAll(DbStatement& statement, const QVariantMap& params)
{
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        statement.bind(it.key(), it.value());
}

} // namespace

namespace TestSql {

QVariantList exec(DbTransaction& tr, const QString& sql, const QVariantMap& params)
{
    DbStatement statement(tr, sql);
    bindAll(statement, params);
    return statement.execute();
}

std::vector<QVariantList> rows(DbTransaction& tr, const QString& sql, const QVariantMap& params)
{
    DbStatement statement(tr, sql);
    bindAll(statement, params);
    auto cursor = statement.open();
    return cursor->fetchAll();
}

QVariant firstValue(const std::vector<QVariantList>& rows)
{
    // An empty row means the statement selects no columns.
    if (rows.empty() || rows.front().isEmpty())
        return {};
    return rows.front().front();
}

Insert insert(const QString& table, const QVariantMap& columns, const QString& returning)
{
    QStringList names;
    QStringList markers;
    Insert out;
    int n = 0;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it, ++n) {
        // The keys of the QVariantMap come in sorted order. Example: {ACTYPE: '1', ACNAME: 'Cash'}
        // gives "INSERT INTO t (ACNAME, ACTYPE) VALUES (:p0, :p1) RETURNING ...". The column names
        // go into the text as written; only the values are bound.
        const QString parameter = QStringLiteral("p%1").arg(n);
        names << it.key();
        markers << QLatin1Char(':') + parameter;
        out.params.insert(parameter, it.value());
    }
    out.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                  .arg(table, names.join(QStringLiteral(", ")), markers.join(QStringLiteral(", ")), returning);
    return out;
}

} // namespace TestSql

// Example: ('D', 3, "CRE") gives TRDACC03CREAA.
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
