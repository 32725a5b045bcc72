#pragma once
#include "dashboards/BalanceSheetCalc.h"
#include "dashboards/FiscalCalendar.h"
#include "transactions/register/RegisterFilter.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <map>
#include <optional>

class MemTable;
class Tdm;

// The budget dashboard's table `mtBalanceSheet`: one fiscal year, month by month, one row per
// line (an income category beside an expense category) and period, with every calculated
// figure, the month footers, budget edits written through UPDATE_BUDGET and the drill-down
// request of a figure. Built from the database's procedures with every value bound.
class BalanceSheet : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        bool investments = true;  // the investment lines (EnableFutureIncome and the check box)
        bool savings = true;      // the savings lines (EnablePlannedSavings and the check box)
        bool investmentAccounts = true; // INVEST_IN
        friend bool operator==(const Options&, const Options&) = default;
    };

    explicit BalanceSheet(QObject* parent = nullptr);
    ~BalanceSheet() override;

    MemTable* table() const { return table_; } // mtBalanceSheet
    bool isLoaded() const;
    int fiscalYear() const { return fiscalYear_; }
    const FiscalCalendar& calendar() const { return calendar_; }
    Options options() const { return options_; }

    // Reads the fiscal year anew (the calendar from the parameter YearBegins).
    void rebuild(Tdm& module, int fiscalYear, const Options& options);
    void clear();

    // Rows of a fiscal month (1..13), in line order.
    QList<int> rowsOfGroup(int fiscalMonth) const;
    // The footer of a fiscal month: sums of the amount columns (by field name) and the figures.
    struct GroupFooter
    {
        int fiscalMonth = 0;
        int year = 0;   // calendar year of the month; the fiscal year for 13
        int month = 0;  // calendar month; 13 for the year
        std::map<QString, double> sums;
        BalanceSheetCalc::FooterFigures figures;
    };
    GroupFooter footer(int fiscalMonth) const;
    // The amount fields the footers sum.
    static const QStringList& summedFields();
    // Every field of the table, in order.
    static const QStringList& fieldNames();

    // Budget cells: "INC_BUDGET_AA" and "EXP_BUDGET_AA" of a month row whose side has a category.
    bool isEditable(int row, const QString& field) const;
    // Writes a typed budget (empty = 0, amount rounding, negatives kept) through UPDATE_BUDGET and
    // updates the row, its period's totals and the year-total figures in the table.
    void editBudget(int row, const QString& field, const QVariant& typed);

    // The transactions behind a figure, as the register's drill-down request wants them.
    struct Drill
    {
        int category1 = 0; // 0 = any
        QString typeLetter;
        PeriodRange first;
        PeriodRange second;
    };
    static bool isLinkField(const QString& field);
    std::optional<Drill> drillAt(int row, const QString& field) const;
    // The footer's transaction columns: "TrReimbursements", "TrSpecial", "TrSavings".
    std::optional<Drill> drillFooter(int fiscalMonth, const QString& field) const;

    // The row to show after a rebuild: the remembered year, month and expense category, then
    // looser matches, then today's month; -1 when the table is empty.
    int positionRow(int rememberedYear, int rememberedMonth, int rememberedCategory, const QDate& today) const;

signals:
    void rebuilt();
    void rowsUpdated();

private:
    void computeRow(int row);
    double number(int row, const QString& field) const;
    std::pair<PeriodRange, PeriodRange> periodsOf(int row, int yearOffset) const;

    MemTable* table_ = nullptr;
    QPointer<Tdm> module_;
    int fiscalYear_ = 0;
    Options options_;
    FiscalCalendar calendar_{1};
    std::map<int, BalanceSheetCalc::FooterInput> balances_; // by fiscal month
    std::map<int, std::pair<int, int>> periodOfGroup_;      // fiscal month -> calendar (year, month)
};

// Hands a drill-down to the transactions register: the category, type letter and periods, the
// register's other filters cleared when it takes the request.
void AskRegisterForDrill(const BalanceSheet::Drill& drill);
