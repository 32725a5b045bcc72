#pragma once
#include "TempDir.h"
#include "store/db/Database.h"
#include "store/db/DbError.h"
#include "store/db/DbTransaction.h"

#include <QDate>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <vector>

// Dates in failure messages as ISO text.
inline void PrintTo(const QDate& date, std::ostream* os)
{
    *os << date.toString(Qt::ISODate).toStdString();
}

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

// A copy of the shipped database with one read-write transaction. Nothing is committed.
class ScheduleFixture : public ::testing::Test
{
public:
    QVariantList exec(const QString& sql, const QVariantMap& params = {});
    std::vector<QVariantList> rows(const QString& sql, const QVariantMap& params = {});
    QVariant value(const QString& sql, const QVariantMap& params = {});
    DbError errorOf(const QString& sql, const QVariantMap& params = {});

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

protected:
    void SetUp() override;
    void TearDown() override;

    TempDir dir;
    std::unique_ptr<Database> db;
    std::unique_ptr<DbTransaction> tr;
};

// Name of an amount column: kind 'D', 'C' or 'I', slot 1..30, side "DEB" or "CRE".
QString amountColumn(char kind, int slot, const char* side);
QStringList allAmountColumns();
