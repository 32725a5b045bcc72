#pragma once
#include "DatabaseFixture.h"

#include <QDate>
#include <QVariant>
#include <vector>

// One forecast or actual row as the tests look at it.
struct ScheduledRow
{
    int id = 0;
    QString st;
    QDate date;
    int order = 0;
    QVariant recurId;
    QDate recurDate;
};

// The database without a data module (see DatabaseFixture), with scheduled definitions and
// their forecasts. Nothing is committed.
class ScheduleFixture : public DatabaseFixture
{
public:
    // A scheduled definition with schedule letter `code`; amounts by column name.
    int addDefinition(const QString& code, const QDate& start, const QVariantMap& columns);
    // A row of another kind ('1' actual, '0' forecast) with the given columns.
    int addRow(const QString& st, const QDate& date, const QVariantMap& columns);
    void setHorizon(const QString& days);
    // Generates the forecast as of `today`.
    void generate(const QDate& today);
    // Forecast rows of one definition, in occurrence order.
    std::vector<ScheduledRow> forecastOf(int definition);
    std::vector<QDate> forecastDatesOf(int definition);
    int count(const QString& whereClause, const QVariantMap& params = {});
    // Every stored running balance of the actual rows, then of the forecast rows, equals the
    // running sum of the amount columns worked out here.
    void expectBalancesMatchSums();
};
