/*
 * Helpers shared by the scheduled-transaction tests, which write and read the TRANSACTIONS table
 * through insert, exec, value and rows. Definitions, forecast rows and actual rows all live in
 * that table and are told apart by TRST: '0' forecast, '1' actual, a schedule letter for a
 * definition. generate takes today as an argument, so results do not depend on the clock.
 */
#include "schedule_fixture.h"

#include "RunningBalances.h"

int ScheduleFixture::addRow(const QString& st, const QDate& date, const QVariantMap& columns)
{
    // TRST and TRDATE go in after the caller's columns and so override them, while a missing type
    // defaults to 2.
    QVariantMap all = columns;
    all.insert(QStringLiteral("TRST"), st);
    all.insert(QStringLiteral("TRDATE"), date);
    if (!all.contains(QStringLiteral("TRTYPEID")))
        all.insert(QStringLiteral("TRTYPEID"), 2); // expense
    return insert(QStringLiteral("TRANSACTIONS"), all, QStringLiteral("TRID")).toInt();
}

int ScheduleFixture::addDefinition(const QString& code, const QDate& start, const QVariantMap& columns)
{
    // A definition is a TRANSACTIONS row whose TRST holds its schedule code.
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
    // Sorted by occurrence date and then by TRID, so callers can compare against fixed date lists.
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
    RunningBalances::expect(rows(RunningBalances::select()));
}
