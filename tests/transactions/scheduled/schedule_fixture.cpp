#include "schedule_fixture.h"

#include "TestDatabase.h"
#include "store/db/DbStatement.h"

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

void ScheduleFixture::SetUp()
{
    db = Database::attach(TestDatabase::freshCopy(dir.path()));
    tr = std::make_unique<DbTransaction>(*db, DbTransaction::Mode::ReadWrite);
}

void ScheduleFixture::TearDown()
{
    tr.reset();
    db.reset();
}

QVariantList ScheduleFixture::exec(const QString& sql, const QVariantMap& params)
{
    DbStatement statement(*tr, sql);
    bindAll(statement, params);
    return statement.execute();
}

std::vector<QVariantList> ScheduleFixture::rows(const QString& sql, const QVariantMap& params)
{
    DbStatement statement(*tr, sql);
    bindAll(statement, params);
    auto cursor = statement.open();
    return cursor->fetchAll();
}

QVariant ScheduleFixture::value(const QString& sql, const QVariantMap& params)
{
    const auto result = rows(sql, params);
    if (result.empty() || result.front().isEmpty())
        return {};
    return result.front().front();
}

DbError ScheduleFixture::errorOf(const QString& sql, const QVariantMap& params)
{
    try {
        exec(sql, params);
    } catch (const DbError& e) {
        return e;
    }
    ADD_FAILURE() << "no error from: " << sql.toStdString();
    return DbError(QStringLiteral("no error"));
}

int ScheduleFixture::addRow(const QString& st, const QDate& date, const QVariantMap& columns)
{
    QVariantMap all = columns;
    all.insert(QStringLiteral("TRST"), st);
    all.insert(QStringLiteral("TRDATE"), date);
    if (!all.contains(QStringLiteral("TRTYPEID")))
        all.insert(QStringLiteral("TRTYPEID"), 2); // expense
    QStringList names;
    QStringList values;
    QVariantMap params;
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        names << it.key();
        values << QStringLiteral(":") + it.key();
        params.insert(it.key(), it.value());
    }
    return exec(QStringLiteral("INSERT INTO TRANSACTIONS (%1) VALUES (%2) RETURNING TRID")
                    .arg(names.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))),
                params)
        .value(0)
        .toInt();
}

int ScheduleFixture::addDefinition(const QString& code, const QDate& start, const QVariantMap& columns)
{
    return addRow(code, start, columns);
}

void ScheduleFixture::setHorizon(const QString& days)
{
    exec(QStringLiteral("EXECUTE PROCEDURE SET_PARAM('RecurringHorizonDays', :days, 0)"),
         {{QStringLiteral("days"), days}});
}

void ScheduleFixture::generate(const QDate& today)
{
    exec(QStringLiteral("EXECUTE PROCEDURE SCHEDULE_GENERATE(:today)"), {{QStringLiteral("today"), today}});
}

std::vector<ScheduledRow> ScheduleFixture::forecastOf(int definition)
{
    std::vector<ScheduledRow> out;
    for (const QVariantList& r :
         rows(QStringLiteral("SELECT TRID, TRST, TRDATE, TRORDER, TRRECURID, TRRECURDATE FROM TRANSACTIONS "
                             "WHERE TRST = '0' AND TRRECURID = :def ORDER BY TRRECURDATE, TRID"),
              {{QStringLiteral("def"), definition}}))
        out.push_back({r[0].toInt(), r[1].toString(), r[2].toDate(), r[3].toInt(), r[4], r[5].toDate()});
    return out;
}

std::vector<QDate> ScheduleFixture::forecastDatesOf(int definition)
{
    std::vector<QDate> dates;
    for (const ScheduledRow& row : forecastOf(definition))
        dates.push_back(row.date);
    return dates;
}

int ScheduleFixture::count(const QString& whereClause, const QVariantMap& params)
{
    return value(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE ") + whereClause, params).toInt();
}

void ScheduleFixture::expectBalancesMatchSums()
{
    const QStringList amounts = allAmountColumns();
    const auto stored = rows(QStringLiteral("SELECT TRID, TRTYPE, TRBALDEB, TRBALCRE, TRBALANCE, TRBALREIM, TRBALSPEC, "
                                            "TRBALINV, %1 FROM TRANSACTIONS WHERE TRST IN ('0', '1') "
                                            "ORDER BY TRST DESC, TRDATE, TRORDER, TRID")
                                 .arg(amounts.join(QStringLiteral(", "))));
    double debit = 0, credit = 0, reim = 0, spec = 0, invest = 0;
    for (const QVariantList& r : stored) {
        double net[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k)
            for (int slot = 0; slot < 30; ++slot) {
                const int column = 8 + k * 60 + slot * 2;
                net[k] += r[column].toDouble() - r[column + 1].toDouble();
            }
        debit += net[0];
        credit += net[1];
        invest += net[2];
        if (r[1].toString() == QLatin1String("R"))
            reim -= net[0] + net[1];
        if (r[1].toString() == QLatin1String("S"))
            spec -= net[0] + net[1];
        const double expected[] = {debit, credit, debit + credit, reim, spec, invest};
        for (int b = 0; b < 6; ++b) {
            ASSERT_TRUE(r[2 + b].isValid()) << "row " << r[0].toInt() << " has no balance " << b;
            EXPECT_NEAR(r[2 + b].toDouble(), expected[b], 1e-6) << "row " << r[0].toInt() << ", balance " << b;
        }
    }
}
