/*
 * Builds the savings dashboard's grid. rebuild brings the monthly sums up to date, runs the month
 * or year procedure for the chosen span, works out which column the averages leave out, and stores
 * the year, options and today. readRows then loads the work rows, appends each category's average
 * and keeps the summary rows apart in summary_. The column titles, class sums and drill-downs all
 * read the table and calendar that rebuild stored, so they only give answers after a rebuild.
 * AskRegisterForSavingsDrill passes a cell's Drill on to the shared register request.
 */
#include "dashboards/SavingsDashboard.h"

#include "dashboards/NetWorthMonthSums.h"
#include "shell/ParamList.h"
#include "shell/Rounding.h"
#include "store/DataModule.h"
#include "store/DatabaseErrorPolicy.h"
#include "store/dataset/MemTable.h"
#include "store/db/DbError.h"
#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"
#include "transactions/register/RegisterRequest.h"

#include <map>

namespace {

// Category rows with this id are dropped from the grid when the rows are read.
constexpr int IncomeTotalRow = 1000;
// The summary row with this id is skipped, so it takes no position in the alternating amount and
// ratio order.
constexpr int HiddenSummaryRow = 60;

std::optional<double> number(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toDouble();
}

} // namespace

SavingsDashboard::SavingsDashboard(Span span, QObject* parent) : QObject(parent), span_(span), table_(new MemTable(this))
{
    // The object name and tag follow the span, so the two dashboards' tables can be told apart.
    table_->setObjectName(span == Span::Months ? QStringLiteral("mtDashByMonth") : QStringLiteral("mtDashByYear"));
    table_->setTag(span == Span::Months ? 210 : 220);
    std::vector<FieldDef> fields = {FieldDef::of(QStringLiteral("DMID"), QMetaType::Int),
                                    FieldDef::of(QStringLiteral("DMDSC60"), QMetaType::QString, 60),
                                    FieldDef::of(QStringLiteral("DMCID"), QMetaType::QString, 1),
                                    FieldDef::of(QStringLiteral("DMORDER"), QMetaType::Int)};
    // Adds value fields DMP01..DMP14, zero-padded to two digits: twelve columns, the total, and
    // the average that readRows appends.
    for (int c = 1; c <= Columns + 2; ++c)
        fields.push_back(FieldDef::of(QStringLiteral("DMP%1").arg(c, 2, 10, QLatin1Char('0')), QMetaType::Double));
    table_->setFields(std::move(fields));
}

SavingsDashboard::~SavingsDashboard() = default;

bool SavingsDashboard::isLoaded() const
{
    // Both tests are needed because firstYear_ is set before readRows, and readRows can throw
    // before the table is opened.
    return table_->isActive() && firstYear_ != 0;
}

const QStringList& SavingsDashboard::classes()
{
    static const QStringList codes = {"1", "2", "5", "6"};
    return codes;
}

QString SavingsDashboard::groupHeading(const QString& classCode)
{
    static const std::map<QString, QString> names = {
        {"1", "Income"}, {"2", "Expenses"}, {"5", "Investments"}, {"6", "Savings Transactions"}};
    const auto it = names.find(classCode);
    return it == names.end() ? QString() : it->second;
}

QString SavingsDashboard::groupFooter(const QString& classCode)
{
    const QString heading = groupHeading(classCode);
    return heading.isEmpty() ? QString() : QStringLiteral("Total ") + heading;
}

// Finds the calendar year in which today's month falls within the given fiscal year. The day is
// then clamped to that month's length, so only February can change the day.
QDate FiscalSameDay(const FiscalCalendar& calendar, int fiscalYear, const QDate& today)
{
    const int month = today.month();
    const int year = calendar.calendarYearOf(fiscalYear, calendar.fiscalMonthOf(month));
    const QDate first(year, month, 1);
    return QDate(year, month, std::min(today.day(), first.daysInMonth()));
}

void SavingsDashboard::rebuild(Tdm& module, int year, const Options& options, const QDate& today, int roundAmounts,
                               int roundRatios)
{
    // The fiscal calendar is read from the parameters again on every rebuild, so column titles and
    // drills follow a changed start of the year.
    calendar_ = FiscalCalendar(ParamList::instance().yearBegins());
    // the procedures read the monthly sums once no month is left to work out
    MonthSums::refresh(module);
    if (span_ == Span::Months) {
        module.executeProcedure(QStringLiteral("POPULATE_DASHBYMONTH"),
                                {{"FY", year}, {"ROUNDING", roundAmounts}, {"ROUNDING_RATIO", roundRatios},
                                 {"INVEST_IN", options.investmentAccounts ? 1 : 0}},
                                {"FY", "ROUNDING", "ROUNDING_RATIO", "INVEST_IN"});
        // today's month is still under way: it stays out of the averages, whichever month
        // the fiscal year begins in
        excluded_ = calendar_.fiscalYearOf(today) == year ? calendar_.fiscalMonthOf(today.month()) : 0;
    } else {
        module.executeProcedure(QStringLiteral("POPULATE_DASHBYYEAR_ON"),
                                {{"FY", year}, {"ROUNDING", roundAmounts}, {"ROUNDING_RATIO", roundRatios},
                                 {"INVEST_IN", options.investmentAccounts ? 1 : 0},
                                 {"PN", options.yearToDate ? 14 : 13}, {"PTODAY", today}},
                                {"FY", "ROUNDING", "ROUNDING_RATIO", "INVEST_IN", "PN", "PTODAY"});
        // By year, the excluded column is today's fiscal year. With a first year of 2015, a
        // current fiscal year of 2024 gives column 10; a current fiscal year of 2030 gives 16,
        // which lies outside 1..12, so no column is excluded.
        const int column = calendar_.fiscalYearOf(today) - year + 1;
        excluded_ = column >= 1 && column <= Columns ? column : 0;
    }
    // These are stored before the rows are read, so the drills on the new rows use the new year,
    // options and today.
    firstYear_ = year;
    options_ = options;
    today_ = today;
    readRows(module, roundAmounts, roundRatios);
}

void SavingsDashboard::readRows(Tdm& module, int roundAmounts, int roundRatios)
{
    QStringList values;
    // Only DMP01..DMP13 are selected; the average column DMP14 is computed here instead of being
    // read.
    for (int c = 1; c <= Columns + 1; ++c)
        values << QStringLiteral("DMP%1").arg(c, 2, 10, QLatin1Char('0'));
    std::vector<QVariantList> main;
    std::vector<QVariantList> summary;
    try {
        // Both spans read the DASHBYMONTH table, ordered by class, then order, then description.
        DbStatement statement(module.trRead(),
                              QStringLiteral("SELECT DMID, DMDSC60, DMCID, DMORDER, %1 FROM DASHBYMONTH "
                                             "ORDER BY DMCID, DMORDER, DMDSC60")
                                  .arg(values.join(QStringLiteral(", "))));
        for (QVariantList& r : statement.open()->fetchAll()) {
            const QString cid = r[DMCID].toString();
            // Rows of class 9 are the summary rows; they go to the summary list instead of the
            // grid.
            if (cid == QLatin1String("9"))
                summary.push_back(std::move(r));
            else if (r[DMID].toInt() != IncomeTotalRow)
                main.push_back(std::move(r));
        }
    } catch (const DbError& error) {
        DatabaseErrorHandler::handle(error);
        throw;
    }
    // Each grid row gets its average appended as the fourteenth value, which makes the row match
    // the table's fields. An empty mean is stored as null.
    for (QVariantList& r : main) {
        std::array<std::optional<double>, Columns> cells{};
        for (int c = 0; c < Columns; ++c)
            cells[c] = number(r[FirstValue + c]);
        const std::optional<double> mean = average(cells, excluded_, roundAmounts);
        r << (mean ? QVariant(*mean) : QVariant());
    }
    summary_.clear();
    for (const QVariantList& r : summary) {
        if (r[DMID].toInt() == HiddenSummaryRow)
            continue;
        SummaryRow row;
        row.id = r[DMID].toInt();
        row.label = r[DMDSC60].toString();
        // Amount and ratio rows alternate by position among the kept rows: the first is an amount,
        // the second a ratio, and so on. This is why the hidden row is skipped before this count
        // is taken.
        row.ratio = summary_.size() % 2 == 1;
        auto shown = [&](const QVariant& v) -> std::optional<double> {
            const std::optional<double> n = number(v);
            if (!n)
                return std::nullopt;
            const double rounded = row.ratio ? Rounding::ratio(*n, roundRatios) : Rounding::amount(*n, roundAmounts);
            // A value that rounds to 0 is shown empty, and adding 0.0 turns a negative zero into a
            // positive one.
            return rounded == 0 ? std::nullopt : std::optional<double>(rounded + 0.0);
        };
        for (int c = 0; c < Columns; ++c)
            row.values[c] = shown(r[FirstValue + c]);
        row.total = shown(r[Total]);
        std::array<std::optional<double>, Columns> cells{};
        for (int c = 0; c < Columns; ++c)
            cells[c] = number(r[FirstValue + c]);
        const std::optional<double> mean = average(cells, excluded_, roundAmounts);
        // For a ratio row, the mean is first rounded with the amount code by average, then rounded
        // as a ratio, then passed through shown, which empties it if it rounds to 0.
        row.average = mean ? shown(row.ratio ? Rounding::ratio(*mean, roundRatios) : *mean) : std::nullopt;
        summary_.push_back(row);
    }
    // The rows are swapped in while the table is closed, and the table is reopened afterwards.
    table_->close();
    table_->setRows(std::move(main));
    table_->open();
}

QString SavingsDashboard::columnTitle(int column) const
{
    // Columns outside 1..12 get an empty title. By year, a first year of 2015 and column 3 give
    // 2017.
    if (column < 1 || column > Columns)
        return QString();
    if (span_ == Span::Years)
        return QString::number(firstYear_ + column - 1);
    return FiscalCalendar::monthName(calendar_.calendarMonthOf(column));
}

std::optional<double> SavingsDashboard::average(const std::array<std::optional<double>, Columns>& values, int excluded,
                                                int amountCode)
{
    // Sums in long double and skips empty values, zeros and the excluded column. For example, 100,
    // 0, 250, 300 with column 3 excluded counts only 100 and 300, giving 200 before rounding.
    long double sum = 0;
    int count = 0;
    for (int c = 0; c < Columns; ++c) {
        if (c + 1 == excluded || !values[c] || *values[c] == 0)
            continue;
        sum += *values[c];
        ++count;
    }
    if (count == 0)
        return std::nullopt;
    // Adding 0.0 keeps a negative zero from being returned.
    return Rounding::amount(static_cast<double>(sum / count), amountCode) + 0.0;
}

QList<int> SavingsDashboard::rowsOfClass(const QString& classCode) const
{
    QList<int> out;
    // An inactive table gives an empty list.
    for (int row = 0; table_->isActive() && row < table_->rowCount(); ++row)
        if (table_->valueAt(row, DMCID).toString() == classCode)
            out << row;
    return out;
}

std::array<double, SavingsDashboard::Columns + 2> SavingsDashboard::classSums(const QString& classCode) const
{
    std::array<long double, Columns + 2> sums{};
    for (int row : rowsOfClass(classCode))
        for (int c = 0; c < Columns + 2; ++c)
            sums[c] += table_->valueAt(row, FirstValue + c).toDouble();
    std::array<double, Columns + 2> out{};
    for (int c = 0; c < Columns + 2; ++c)
        out[c] = Rounding::toFractionOf(static_cast<double>(sums[c]), 100) + 0.0;
    return out;
}

std::optional<SavingsDashboard::Drill> SavingsDashboard::drillAt(int row, int column) const
{
    // Gives no drill before a rebuild, outside the grid, on the total or average columns, or on an
    // empty or 0 cell.
    if (!isLoaded() || row < 0 || row >= table_->rowCount() || column < 1 || column > Columns)
        return std::nullopt;
    const QVariant value = table_->valueAt(row, FirstValue + column - 1);
    if (!value.isValid() || value.isNull() || value.toDouble() == 0)
        return std::nullopt;
    // Only the four classes get a type letter; a row of any other class has no drill.
    static const std::map<QString, QString> letters = {{"1", "I"}, {"2", "E"}, {"5", "F"}, {"6", "E"}};
    const auto letter = letters.find(table_->valueAt(row, DMCID).toString());
    if (letter == letters.end())
        return std::nullopt;
    Drill drill;
    drill.category1 = table_->valueAt(row, DMID).toInt();
    // savings transactions carry the expense letter; their category picks them out
    drill.typeLetter = letter->second;
    if (span_ == Span::Months) {
        // By month, the drill covers one month of the calendar year in which that fiscal column
        // falls.
        const int month = calendar_.calendarMonthOf(column);
        drill.first = drill.second = PeriodRange{calendar_.calendarYearOf(firstYear_, column), month, month};
        return drill;
    }
    const int fiscalYear = firstYear_ + column - 1;
    // A fiscal year can span two calendar years. When the second part has year 0, the first part
    // is used for both ranges.
    const auto [a, b] = calendar_.monthsOf(fiscalYear);
    drill.first = PeriodRange{a.year, a.fromMonth, a.toMonth};
    drill.second = b.year ? PeriodRange{b.year, b.fromMonth, b.toMonth} : drill.first;
    // Year to date stops each year at the point matching today and asks the register to keep that
    // date. Otherwise the last date is fifty years after today and keepDateThru is false.
    if (options_.yearToDate) {
        drill.dateThru = FiscalSameDay(calendar_, fiscalYear, today_);
        drill.keepDateThru = true;
    } else {
        drill.dateThru = today_.addYears(50);
        drill.keepDateThru = false;
    }
    return drill;
}

void AskRegisterForSavingsDrill(const SavingsDashboard::Drill& drill)
{
    // Every drill goes to the single shared register request.
    RegisterRequest& request = RegisterRequest::instance();
    request.askDrillDown(drill.category1, drill.typeLetter, drill.first, drill.second);
    // a month cell keeps the register's own last date; a year cell sets it
    request.keepDateThru = drill.keepDateThru;
    if (drill.dateThru.isValid())
        request.dateThru = drill.dateThru;
}
