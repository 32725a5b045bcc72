/*
 * Holds one fiscal year's balance sheet as an in-memory table. rebuild() reads the lines from a
 * database procedure, rounds the three-month average, appends the calculated figures to each row,
 * stores the per-period balances, then reloads the table and emits rebuilt(). Group footers sum
 * one fiscal month's rows and combine those sums with the stored balances through
 * BalanceSheetCalc. editBudget() writes a typed budget through UPDATE_BUDGET, then updates the
 * row, its period's totals and the matching year-total line in place before emitting
 * rowsUpdated(). drillAt and drillFooter turn a cell into the category, type letter and period
 * ranges sent to the register; all of these except the static lists need a prior rebuild(), which
 * also sets the module and the fiscal calendar.
 */
#include "dashboards/BalanceSheet.h"

#include "shell/ParamList.h"
#include "shell/Rounding.h"
#include "shell/Settings.h"
#include "store/DataModule.h"
#include "store/DatabaseErrorPolicy.h"
#include "store/dataset/MemTable.h"
#include "store/db/DbError.h"
#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"
#include "transactions/AmountEntry.h"
#include "transactions/register/RegisterRequest.h"

#include <QHash>
#include <functional>

namespace {

// These are the only two fields a user may edit; isEditable and editBudget compare against them.
const QString INC_BUDGET = QStringLiteral("INC_BUDGET_AA");
const QString EXP_BUDGET = QStringLiteral("EXP_BUDGET_AA");
// Lines whose category equals NoCategory can be neither edited nor drilled into.
constexpr int NoCategory = 940;
// A PN or FIPN equal to YearTotal marks the lines and the group of the whole year.
constexpr int YearTotal = 13;

// The columns the database gives, then the calculated ones.
const QStringList& storedFields()
{
    // The order must match the columns selected from BALANCE_SHEET_LINES in rebuild, because rows
    // are read by position.
    static const QStringList names = {
        "FY", "PN", "FIFY", "FIPN", "TIORDER", "INC_CAT1", "INC_TIDSC30", "INC_PY_AA", "INC_BUDGET_AA",
        "INC_BUDGET_TOTAL", "INC_ACTUAL_AA", "INC_VARIANCE_AA", "EXP_CAT1", "EXP_TIDSC30", "EXP_PY_AA", "EXP_PP_AA",
        "EXP_PQ_AA", "EXP_BUDGET_AA", "EXP_BUDGET_TOTAL", "EXP_ACTUAL_AA", "EXP_VARIANCE_AA"};
    return names;
}

const QStringList& calculatedFields()
{
    // The order must match what figuresOf returns, because computeRow pairs the two by index and
    // rebuild appends the figures in that order.
    static const QStringList names = {"INC_VARIANCE_CALC",      "INC_VARIANCE_PCNT_CALC", "EXP_BUDGET_TO_INC_PCNT",
                                      "EXP_BUDGET_TO_EXP_PCNT", "EXP_ACTUAL_PCNT_CALC",   "EXP_VARIANCE_CALC",
                                      "EXP_VARIANCE_PCNT_CALC"};
    return names;
}

// The position of a stored field in a row the database gives; the fields figuresOf reads are
// looked up once.
int storedIndex(const QString& field)
{
    // Built once on first use; returns -1 for a name not in storedFields.
    static const QHash<QString, int> positions = [] {
        QHash<QString, int> out;
        for (int i = 0; i < storedFields().size(); ++i)
            out.insert(storedFields()[i], i);
        return out;
    }();
    return positions.value(field, -1);
}

QVariant toVariant(const BalanceSheetCalc::Value& v)
{
    // An empty value becomes a null QVariant.
    return v ? QVariant(*v) : QVariant();
}

double asNumber(const QVariant& v)
{
    // Invalid or null values count as 0, so sums and ratios can run over empty cells.
    return v.isValid() && !v.isNull() ? v.toDouble() : 0.0;
}

// Reads rows with bound values; a database error passes the central handler first.
std::vector<QVariantList> readRows(DbTransaction& transaction, const QString& sql, const QVariantMap& values)
{
    try {
        DbStatement statement(transaction, sql);
        // Each key of values is bound as a named parameter of the statement.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            statement.bind(it.key(), it.value());
        auto cursor = statement.open();
        return cursor->fetchAll();
    } catch (const DbError& error) {
        // The error goes to the central handler and is then rethrown, so the caller's work stops
        // there.
        DatabaseErrorHandler::handle(error);
        throw;
    }
}

PeriodRange monthOf(int year, int month)
{
    // A one-month range whose start and end month are the same.
    return PeriodRange{year, month, month};
}

// The calculated figures of a line from its stored values, in the table's field order.
QVariantList figuresOf(const std::function<double(const QString&)>& value)
{
    BalanceSheetCalc::LineInput in;
    in.incomeBudget = value(INC_BUDGET);
    in.incomeActual = value(QStringLiteral("INC_ACTUAL_AA"));
    in.expenseBudget = value(EXP_BUDGET);
    in.expenseActual = value(QStringLiteral("EXP_ACTUAL_AA"));
    in.incomeTotal = value(QStringLiteral("INC_BUDGET_TOTAL"));
    in.expenseTotal = value(QStringLiteral("EXP_BUDGET_TOTAL"));
    // The year-total lines get the same figures from the year's sums: a ratio of sums, never an
    // average of the months' ratios.
    const BalanceSheetCalc::LineFigures f = BalanceSheetCalc::line(in, Settings::instance().roundRatios);
    return {toVariant(f.incomeVariance),        toVariant(f.incomeVariancePercent), toVariant(f.budgetToIncomePercent),
            toVariant(f.budgetToExpensesPercent), toVariant(f.actualPercent),       toVariant(f.available),
            toVariant(f.availablePercent)};
}

} // namespace

BalanceSheet::BalanceSheet(QObject* parent) : QObject(parent), table_(new MemTable(this))
{
    table_->setObjectName(QStringLiteral("mtBalanceSheet"));
    table_->setTag(40);
    std::vector<FieldDef> fields;
    for (const QString& name : fieldNames()) {
        // Field types follow from the names: descriptions are text of 34 characters, the year,
        // period, order and category fields are integers, and all others are doubles.
        const bool text = name.endsWith(QLatin1String("TIDSC30"));
        const bool integer = name == "FY" || name == "PN" || name == "FIFY" || name == "FIPN" || name == "TIORDER" ||
                             name.endsWith(QLatin1String("_CAT1"));
        fields.push_back(FieldDef::of(name, text ? QMetaType::QString : integer ? QMetaType::Int : QMetaType::Double,
                                      text ? 34 : 0));
    }
    table_->setFields(std::move(fields));
}

BalanceSheet::~BalanceSheet() = default;

const QStringList& BalanceSheet::fieldNames()
{
    // Stored fields come first, then calculated ones, which is the order rows have once rebuild
    // appends the figures.
    static const QStringList names = storedFields() + calculatedFields();
    return names;
}

const QStringList& BalanceSheet::summedFields()
{
    // The columns that footer adds up for each fiscal month.
    static const QStringList names = {"INC_PY_AA", "INC_BUDGET_AA", "INC_ACTUAL_AA", "INC_VARIANCE_CALC",
                                      "EXP_PY_AA", "EXP_PP_AA",     "EXP_PQ_AA",     "EXP_BUDGET_AA",
                                      "EXP_ACTUAL_AA", "EXP_VARIANCE_CALC"};
    return names;
}

bool BalanceSheet::isLoaded() const
{
    // Loaded only once a rebuild has set a fiscal year and the table is open; clear resets both.
    return table_->isActive() && fiscalYear_ != 0;
}

void BalanceSheet::clear()
{
    table_->close();
    fiscalYear_ = 0;
    balances_.clear();
    periodOfGroup_.clear();
}

void BalanceSheet::rebuild(Tdm& module, int fiscalYear, const Options& options)
{
    module_ = &module;
    // The calendar is rebuilt from the current year-begin parameter, so periodsOf and drillFooter
    // use the start month in force at rebuild time.
    calendar_ = FiscalCalendar(ParamList::instance().yearBegins());
    options_ = options;
    // The options are passed to the procedure as flags of 1 or 0.
    const QVariantMap values = {{QStringLiteral("FIFY"), fiscalYear},
                                {QStringLiteral("INVEST"), options.investments ? 1 : 0},
                                {QStringLiteral("SAVINGS"), options.savings ? 1 : 0},
                                {QStringLiteral("INVEST_IN"), options.investmentAccounts ? 1 : 0}};
    std::vector<QVariantList> rows = readRows(
        module.trRead(),
        QStringLiteral("SELECT %1 FROM BALANCE_SHEET_LINES(:FIFY, :INVEST, :SAVINGS, :INVEST_IN)")
            .arg(storedFields().join(QStringLiteral(", "))),
        values);
    // The three-month average is shown to tens; an average of 0 stays empty. The calculated
    // figures go into the rows before the table takes them.
    const int pq = static_cast<int>(storedFields().indexOf(QStringLiteral("EXP_PQ_AA")));
    for (QVariantList& row : rows) {
        if (!row[pq].isNull()) {
            // A value that rounds to 0 becomes null, so the cell shows empty.
            const double tens = Rounding::toMultipleOf(row[pq].toDouble(), 10);
            row[pq] = tens == 0 ? QVariant() : QVariant(tens);
        }
        // The figures read the row's own stored values by position, including the average just
        // rounded; afterwards the row has one value for each entry of fieldNames.
        row << figuresOf([&row](const QString& field) { return asNumber(row[storedIndex(field)]); });
    }

    // Balances from an earlier year are dropped before the new periods are read.
    balances_.clear();
    periodOfGroup_.clear();
    const int amountCode = Settings::instance().roundAmounts;
    for (const QVariantList& p :
         readRows(module.trRead(),
                  QStringLiteral("SELECT FIPN, FY, PN, BALAA, REMAA, PRJAA, TRSAVEAA, TRREIMAA, TRSPECAA "
                                 "FROM BALANCE_SHEET_PERIODS(:FIFY)"),
                  {{QStringLiteral("FIFY"), fiscalYear}})) {
        BalanceSheetCalc::FooterInput in;
        // Each period amount is rounded with the amount setting, and a null amount counts as 0.
        auto rounded = [amountCode](const QVariant& v) { return Rounding::amount(asNumber(v), amountCode); };
        in.balance = rounded(p[3]);
        in.reimbursements = rounded(p[4]);
        in.projects = rounded(p[5]);
        in.savingsTransactions = rounded(p[6]);
        in.reimbursementTransactions = rounded(p[7]);
        in.specialTransactions = rounded(p[8]);
        // Keyed by FIPN, the fiscal month the footers group by; the FY and PN pair is kept for the
        // drill ranges.
        balances_[p[0].toInt()] = in;
        periodOfGroup_[p[0].toInt()] = {p[1].toInt(), p[2].toInt()};
    }

    // The year is set and the table reloaded only after both reads succeed; if a database error is
    // rethrown, the table keeps its previous rows.
    fiscalYear_ = fiscalYear;
    table_->close();
    table_->setRows(std::move(rows));
    table_->open();
    emit rebuilt();
}

double BalanceSheet::number(int row, const QString& field) const
{
    // Missing or null cells read as 0.
    return asNumber(table_->valueAt(row, table_->fieldIndex(field)));
}

void BalanceSheet::computeRow(int row)
{
    // Reads the row's current stored values, so it must run after any of them change.
    const QVariantList values = figuresOf([this, row](const QString& field) { return number(row, field); });
    table_->moveTo(row);
    table_->edit();
    for (int i = 0; i < calculatedFields().size(); ++i)
        table_->setValue(calculatedFields()[i], values[i]);
    table_->post();
}

// Returns every row whose FIPN equals the fiscal month, or none when the table is closed.
QList<int> BalanceSheet::rowsOfGroup(int fiscalMonth) const
{
    QList<int> out;
    const int fipn = table_->fieldIndex(QStringLiteral("FIPN"));
    for (int row = 0; table_->isActive() && row < table_->rowCount(); ++row)
        if (table_->valueAt(row, fipn).toInt() == fiscalMonth)
            out << row;
    return out;
}

BalanceSheet::GroupFooter BalanceSheet::footer(int fiscalMonth) const
{
    GroupFooter out;
    out.fiscalMonth = fiscalMonth;
    const auto period = periodOfGroup_.find(fiscalMonth);
    if (period != periodOfGroup_.end()) {
        out.year = period->second.first;
        out.month = period->second.second;
    }
    // Every summed field starts at 0, so a month with no rows still has all its sums.
    for (const QString& field : summedFields())
        out.sums[field] = 0;
    // Column indexes are looked up once; each pointer targets an entry inserted above, and the
    // loop below inserts none.
    std::vector<std::pair<double*, int>> columns;
    for (const QString& field : summedFields())
        columns.emplace_back(&out.sums[field], table_->fieldIndex(field));
    for (int row : rowsOfGroup(fiscalMonth))
        for (auto& [sum, column] : columns)
            *sum += asNumber(table_->valueAt(row, column));
    // The sums are rounded with rounding code 0.
    for (auto& [field, sum] : out.sums)
        sum = Rounding::amount(sum, 0);

    BalanceSheetCalc::FooterInput in;
    const auto balance = balances_.find(fiscalMonth);
    // The period balances are used only when the group has a known year and month; otherwise the
    // input keeps its default values.
    if (balance != balances_.end() && out.year != 0 && out.month != 0)
        in = balance->second;
    // The four budget and actual totals always come from this group's sums, replacing any values
    // taken from the balances.
    in.budgetIncome = out.sums["INC_BUDGET_AA"];
    in.actualIncome = out.sums["INC_ACTUAL_AA"];
    in.budgetExpense = out.sums["EXP_BUDGET_AA"];
    in.actualExpense = out.sums["EXP_ACTUAL_AA"];
    const Settings& settings = Settings::instance();
    out.figures = BalanceSheetCalc::footer(in, settings.roundAmounts, settings.roundRatios);
    return out;
}

bool BalanceSheet::isEditable(int row, const QString& field) const
{
    if (!table_->isActive() || row < 0 || row >= table_->rowCount())
        return false;
    // Year-total lines are sums of the months and are never edited directly.
    if (number(row, QStringLiteral("PN")) == YearTotal)
        return false;
    if (field == INC_BUDGET)
        return table_->valueAt(row, table_->fieldIndex(QStringLiteral("INC_CAT1"))).toInt() != NoCategory;
    if (field == EXP_BUDGET)
        return table_->valueAt(row, table_->fieldIndex(QStringLiteral("EXP_CAT1"))).toInt() != NoCategory;
    // Only the two budget fields are editable.
    return false;
}

void BalanceSheet::editBudget(int row, const QString& field, const QVariant& typed)
{
    Tdm* module = module_.data();
    if (!module || !isEditable(row, field))
        return;
    const bool income = field == INC_BUDGET;
    double amount = 0;
    // A blank or null entry writes a budget of 0.
    if (typed.isValid() && !typed.isNull() && !typed.toString().trimmed().isEmpty())
        amount = Rounding::amount(typed.toDouble(), Settings::instance().roundAmounts);
    const int order = static_cast<int>(number(row, QStringLiteral("TIORDER")));
    int category = table_->valueAt(row, table_->fieldIndex(income ? "INC_CAT1" : "EXP_CAT1")).toInt();
    if (!income && category == 950)
        category = 951; // the expense "Other" is shown as 950
    const QString type = income ? (order < 1000 ? "I" : "F") : (order < 1000 ? "E" : "V");
    const int year = static_cast<int>(number(row, QStringLiteral("FY")));
    const int month = static_cast<int>(number(row, QStringLiteral("PN")));
    const double before = number(row, field);
    module->executeProcedure(QStringLiteral("UPDATE_BUDGET"),
                             {{"PTYPE", type}, {"PFY", year}, {"PPN", month}, {"PCAT1", category}, {"PAA", amount}},
                             {"PTYPE", "PFY", "PPN", "PCAT1", "PAA"});
    // The first budget written tells the user once how amounts are rounded, as the register does.
    Settings& settings = Settings::instance();
    // The notice appears only for the first budget written while amounts are being rounded.
    if (settings.firstRounding && settings.roundAmounts != 0) {
        settings.firstRounding = false; // before the box: an edit made while it shows must not ask again
        module->hooks().information(AmountEntry::roundingNotice(settings.roundAmounts));
    }

    // The row, the totals of its period and the line's year total follow at once.
    table_->moveTo(row);
    table_->edit();
    table_->setValue(field, amount);
    table_->post();
    // GETBUDGETTOTALS is called for the edited period and for the year-total line (PN 13) of the
    // loaded fiscal year.
    auto totals = [&](int fy, int pn) {
        return module->executeProcedure(QStringLiteral("GETBUDGETTOTALS"),
                                        {{"PFY", fy}, {"PPN", pn}, {"PCID", QVariant()}}, {"PFY", "PPN", "PCID"});
    };
    const QVariantMap period = totals(year, month);
    const QVariantMap wholeYear = totals(fiscalYear_, YearTotal);
    const int fipn = table_->fieldIndex(QStringLiteral("FIPN"));
    const int orderField = table_->fieldIndex(QStringLiteral("TIORDER"));
    const int fiscalMonth = static_cast<int>(number(row, QStringLiteral("FIPN")));
    for (int r = 0; r < table_->rowCount(); ++r) {
        const int group = table_->valueAt(r, fipn).toInt();
        // Only rows of the edited fiscal month and of the year-total group are touched.
        if (group != fiscalMonth && group != YearTotal)
            continue;
        const QVariantMap& t = group == YearTotal ? wholeYear : period;
        table_->moveTo(r);
        table_->edit();
        table_->setValue(QStringLiteral("INC_BUDGET_TOTAL"), t.value("IBT"));
        table_->setValue(QStringLiteral("EXP_BUDGET_TOTAL"), t.value("EBT"));
        // The year-total line with the same order takes the change: for example, 1200 becomes 1250
        // when a month goes from 100 to 150.
        if (group == YearTotal && table_->valueAt(r, orderField).toInt() == order)
            table_->setValue(field, Rounding::amount(number(r, field) - before + amount, 0));
        table_->post();
        // computeRow runs after post, so the recalculated figures see the new totals and amount.
        computeRow(r);
    }
    // The cursor returns to the edited row before observers are notified.
    table_->moveTo(row);
    emit rowsUpdated();
}

bool BalanceSheet::isLinkField(const QString& field)
{
    // Fields whose non-zero cells open the register for their transactions.
    static const QStringList links = {"INC_PY_AA", "INC_ACTUAL_AA", "EXP_PY_AA", "EXP_PP_AA", "EXP_PQ_AA",
                                      "EXP_ACTUAL_AA"};
    return links.contains(field);
}

std::pair<PeriodRange, PeriodRange> BalanceSheet::periodsOf(int row, int yearOffset) const
{
    // yearOffset shifts the year; it is -1 for the previous-year columns.
    const int year = static_cast<int>(number(row, QStringLiteral("FY"))) + yearOffset;
    const int month = static_cast<int>(number(row, QStringLiteral("PN")));
    if (month != YearTotal)
        return {monthOf(year, month), monthOf(year, month)};
    // the year-total line: the twelve months of the fiscal year
    const auto [a, b] = calendar_.monthsOf(year);
    const PeriodRange first{a.year, a.fromMonth, a.toMonth};
    const PeriodRange second = b.year ? PeriodRange{b.year, b.fromMonth, b.toMonth} : first;
    return {first, second};
}

std::optional<BalanceSheet::Drill> BalanceSheet::drillAt(int row, const QString& field) const
{
    // There is no drill for a row outside the table, a non-link field, or an empty or zero cell.
    if (!table_->isActive() || row < 0 || row >= table_->rowCount() || !isLinkField(field) || number(row, field) == 0)
        return std::nullopt;
    const bool income = field.startsWith(QLatin1String("INC_"));
    const int order = static_cast<int>(number(row, QStringLiteral("TIORDER")));
    Drill drill;
    drill.category1 = table_->valueAt(row, table_->fieldIndex(income ? "INC_CAT1" : "EXP_CAT1")).toInt();
    if (drill.category1 == NoCategory)
        return std::nullopt;
    if (!income && drill.category1 == 950)
        drill.category1 = 951;
    // Savings transactions carry the expense letter; the savings category picks them out.
    drill.typeLetter = income ? (order <= 1000 ? "I" : "F") : QStringLiteral("E");

    const int year = static_cast<int>(number(row, QStringLiteral("FY")));
    const int month = static_cast<int>(number(row, QStringLiteral("PN")));
    std::pair<PeriodRange, PeriodRange> ranges;
    if (field.endsWith(QLatin1String("_PY_AA"))) {
        ranges = periodsOf(row, -1);
    } else if (field == "EXP_PP_AA") {
        // The month before January is December of the year before.
        const PeriodRange previous = month == 1 ? monthOf(year - 1, 12) : monthOf(year, month - 1);
        ranges = {previous, previous};
    } else if (field == "EXP_PQ_AA") {
        // the three months before: those of the earlier year first
        const int firstMonth = month - 3;
        // For example, month 5 gives February to April of the same year; month 2 gives November to
        // December of the year before plus January; month 3 gives December of the year before plus
        // January to February.
        if (firstMonth >= 1)
            ranges = {PeriodRange{year, firstMonth, month - 1}, PeriodRange{year, firstMonth, month - 1}};
        else if (month == 1)
            ranges = {PeriodRange{year - 1, 10, 12}, PeriodRange{year - 1, 10, 12}};
        else
            ranges = {PeriodRange{year - 1, firstMonth + 12, 12}, PeriodRange{year, 1, month - 1}};
    } else {
        // Budget and actual columns drill into the line's own month, or into its whole fiscal year
        // on a year-total line.
        ranges = periodsOf(row, 0);
    }
    drill.first = ranges.first;
    drill.second = ranges.second;
    return drill;
}

std::optional<BalanceSheet::Drill> BalanceSheet::drillFooter(int fiscalMonth, const QString& field) const
{
    const GroupFooter f = footer(fiscalMonth);
    std::optional<double> amount;
    QString letter;
    // Only the three transaction footers drill; any other field, or an amount the footer leaves
    // empty, yields none.
    if (field == "TrReimbursements") {
        amount = f.figures.trReimbursements;
        letter = QStringLiteral("R");
    } else if (field == "TrSpecial") {
        amount = f.figures.trSpecial;
        letter = QStringLiteral("S");
    } else if (field == "TrSavings") {
        amount = f.figures.trSavings;
        letter = QStringLiteral("V");
    }
    if (!amount || f.year == 0)
        return std::nullopt;
    Drill drill;
    drill.typeLetter = letter;
    // A year-total footer covers the fiscal year's months, as in periodsOf.
    if (f.month == YearTotal) {
        const auto [a, b] = calendar_.monthsOf(f.year);
        drill.first = PeriodRange{a.year, a.fromMonth, a.toMonth};
        drill.second = b.year ? PeriodRange{b.year, b.fromMonth, b.toMonth} : drill.first;
    } else {
        drill.first = drill.second = monthOf(f.year, f.month);
    }
    return drill;
}

int BalanceSheet::positionRow(int rememberedYear, int rememberedMonth, int rememberedCategory, const QDate& today) const
{
    // Returns -1 only for a closed or empty table.
    if (!table_->isActive() || table_->isEmpty())
        return -1;
    const QStringList yearMonthCat = {"FY", "PN", "EXP_CAT1"};
    const std::vector<std::pair<QStringList, QVariantList>> tries = {
        {yearMonthCat, {rememberedYear, rememberedMonth, rememberedCategory}},
        {{"FY", "PN"}, {rememberedYear, rememberedMonth}},
        {{"PN", "EXP_CAT1"}, {rememberedMonth, rememberedCategory}},
        {{"PN"}, {rememberedMonth}},
        {{"FY", "PN"}, {today.year(), today.month()}},
        {{"PN"}, {today.month()}},
    };
    // a position never remembered (the settings' defaults) starts at today's month
    const size_t firstTry = rememberedYear < 1900 ? 4 : 0;
    // The tries run from most to least specific, and the first row matching all of a try's fields
    // wins.
    for (size_t i = firstTry; i < tries.size(); ++i) {
        const auto& [fields, values] = tries[i];
        const int row = table_->findRow(fields, values);
        if (row >= 0)
            return row;
    }
    // If no try matches, the first row is used.
    return 0;
}

void AskRegisterForDrill(const BalanceSheet::Drill& drill)
{
    // Passes the category, the type letter and both ranges to the shared register request.
    RegisterRequest::instance().askDrillDown(drill.category1, drill.typeLetter, drill.first, drill.second);
}
