#pragma once
#include "dashboards/FiscalCalendar.h"
#include "transactions/register/RegisterFilter.h"

#include <QDate>
#include <QObject>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

class MemTable;
class Tdm;

// The savings dashboards' table (`mtDashByMonth` or `mtDashByYear`): every budget category of
// the income, expenses, investments and savings classes with its amount in twelve columns
// (the fiscal months of a year, or twelve fiscal years), its average and total, and the six
// summary rows. Filled by POPULATE_DASHBYMONTH or POPULATE_DASHBYYEAR and read from the work
// table at once, in the same transaction, so the two dashboards never read each other's rows.
class SavingsDashboard : public QObject
{
    Q_OBJECT
public:
    enum class Span { Months, Years };
    static constexpr int Columns = 12;
    // Field positions: DMP01..DMP12 at FirstValue.., DMP13 the total, DMP14 the average.
    enum Field { DMID, DMDSC60, DMCID, DMORDER, FirstValue, Total = FirstValue + Columns, Average, FieldCount };

    struct Options
    {
        bool investmentAccounts = true; // INVEST_IN
        bool yearToDate = false;        // by year only: each year up to today's day and month
        friend bool operator==(const Options&, const Options&) = default;
    };

    explicit SavingsDashboard(Span span, QObject* parent = nullptr);
    ~SavingsDashboard() override;

    Span span() const { return span_; }
    MemTable* table() const { return table_; }
    bool isLoaded() const;
    // The fiscal year shown (by month) or the first of the twelve years (by year).
    int firstYear() const { return firstYear_; }
    Options options() const { return options_; }
    const FiscalCalendar& calendar() const { return calendar_; }

    // Fills the work table for the year (or the twelve years from it) and reads it; today
    // decides the column left out of the averages and the year-to-date cut.
    void rebuild(Tdm& module, int year, const Options& options, const QDate& today, int roundAmounts,
                 int roundRatios);

    // The title of value column 1..12: a month's name in fiscal order, or a year.
    QString columnTitle(int column) const;
    // The column left out of the averages (today's month of the current fiscal year, or the
    // current year), 0 for none.
    int excludedColumn() const { return excluded_; }

    // The mean of the values that are not empty and not 0, the excluded column left out,
    // rounded by the amount code; empty when no value counts.
    static std::optional<double> average(const std::array<std::optional<double>, Columns>& values, int excluded,
                                         int amountCode);

    // The six summary rows (amounts at 0, 2, 4; ratios at 1, 3, 5): label, twelve values, the
    // average and the total.
    struct SummaryRow
    {
        int id = 0;
        QString label;
        std::array<std::optional<double>, Columns> values{};
        std::optional<double> average;
        std::optional<double> total;
        bool ratio = false;
    };
    const std::vector<SummaryRow>& summaryRows() const { return summary_; }

    // Class groups: "Income", "Expenses", "Investments", "Savings Transactions" and their footers.
    static QString groupHeading(const QString& classCode);
    static QString groupFooter(const QString& classCode);
    static const QStringList& classes(); // "1", "2", "5", "6"
    // Rows of a class, in order; the sum of each value column (13 the total, 14 the average's
    // column sums the averages).
    QList<int> rowsOfClass(const QString& classCode) const;
    std::array<double, Columns + 2> classSums(const QString& classCode) const;

    // The transactions behind a month or year cell of a category row.
    struct Drill
    {
        int category1 = 0;
        QString typeLetter;
        PeriodRange first;
        PeriodRange second;
        QDate dateThru;        // by year: the last date the register shows
        bool keepDateThru = false;
    };
    std::optional<Drill> drillAt(int row, int column) const;

private:
    void readRows(Tdm& module, int roundAmounts, int roundRatios);

    Span span_;
    MemTable* table_ = nullptr;
    int firstYear_ = 0;
    int excluded_ = 0;
    QDate today_;
    Options options_;
    FiscalCalendar calendar_{1};
    std::vector<SummaryRow> summary_;
};

// The day that stands where `today` stands in its own fiscal year, in fiscal year `fiscalYear`;
// 29 February becomes the 28th in a year without it.
QDate FiscalSameDay(const FiscalCalendar& calendar, int fiscalYear, const QDate& today);

// Hands a savings drill-down to the transactions register.
void AskRegisterForSavingsDrill(const SavingsDashboard::Drill& drill);
