/*
 * Makes the register's subtotal rows from the rows as they are fetched, one at a time. begin must
 * run first: it finds the column indexes, chooses the summed columns, reads the categories that
 * take subtotals and resets the period state. beforeRow then sees each fetched row, stores the
 * finished week's and month's rows when the row's period differs from the current one, and adds
 * the row's amounts to its category's running sums. end stores the last period. Subtotal rows go
 * into the same builder as the transactions, so each period's rows follow that period's
 * transactions.
 */
#include "transactions/register/SubtotalRows.h"

#include "reference/AccountKind.h"
#include "store/dataset/RecordSet.h"
#include "store/db/DbStatement.h"

#include <algorithm>
#include <tuple>

namespace {

// NoDate is the key of a period kind that is not chosen, so with weekly subtotals alone every
// month key is NoDate and never changes. LastDate is the monthly rows' TRSORTWEEK, which sorts
// them after every week of their month.
const QDate NoDate(1, 1, 1);
const QDate LastDate(9999, 12, 31);

QDate monthStart(const QDate& date)
{
    return QDate(date.year(), date.month(), 1);
}

QDate weekStart(const QDate& date) // Monday
{
    return date.addDays(1 - date.dayOfWeek());
}

} // namespace

// A linear search that returns -1 for a column the register does not fetch. storeRow calls it for
// every cell it sets.
int SubtotalRows::field(const char* name) const
{
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].name == QLatin1String(name))
            return static_cast<int>(i);
    }
    return -1;
}

void SubtotalRows::begin(const std::vector<FieldDef>& fields, DbTransaction& read)
{
    fields_ = fields;
    summed_.clear();
    nullIfZero_.clear();
    for (size_t i = 0; i < fields_.size(); ++i) {
        // The amount columns come first, in field order, and show empty when their sum is zero.
        // The three totals follow and keep a zero. For example, fields with two amount columns
        // plus TRDACCAA and TRCACCAA give summed_ = [a1, a2, debit, credit], so debitTotal_ is 2
        // and creditTotal_ is 3.
        if (AccountKinds::isAmountColumn(fields_[i].name)) {
            summed_.push_back(static_cast<int>(i));
            nullIfZero_.push_back(true);
        }
    }
    // Reset so that a rebuild without these columns keeps no old positions.
    debitTotal_ = creditTotal_ = -1;
    for (const char* name : {"TRDACCAA", "TRCACCAA", "TRIACCAA"}) {
        const int index = field(name);
        if (index < 0)
            continue;
        if (QLatin1String(name) == QLatin1String("TRDACCAA"))
            debitTotal_ = static_cast<int>(summed_.size());
        if (QLatin1String(name) == QLatin1String("TRCACCAA"))
            creditTotal_ = static_cast<int>(summed_.size());
        summed_.push_back(index);
        nullIfZero_.push_back(false);
    }
    dateField_ = field("TRDATE");
    categoryField_ = field("TRCAT1");

    categories_.clear();
    // The categories read here decide which rows are summed. One without a class or order keeps
    // that value empty.
    DbStatement statement(read, QStringLiteral("SELECT TIID, TICID, TIORDER FROM TITLES "
                                               "WHERE TITYPE = 'C1' AND TIDEP = 1"));
    auto cursor = statement.open();
    while (cursor->fetch()) {
        Category category;
        if (!cursor->isNull(1))
            category.kind = cursor->value(1).toString();
        if (!cursor->isNull(2))
            category.order = cursor->value(2).toInt();
        categories_[cursor->value(0).toInt()] = category;
    }
    // The period state restarts with each build, so sums never carry over from an earlier read.
    inPeriod_ = false;
    weekly_.clear();
    monthly_.clear();
}

void SubtotalRows::beforeRow(const DbCursor& cursor, RowStore::Builder& rows)
{
    // Without a date or category column, no subtotal rows are made at all.
    if (dateField_ < 0 || categoryField_ < 0)
        return;
    DbValue value;
    cursor.read(dateField_, value);
    if (value.kind != DbValue::Kind::Date)
        return; // every actual row has a date; a row without one belongs to no period
    const QDate date = QDate::fromJulianDay(value.integer);
    const QDate month = choice_.monthly ? monthStart(date) : NoDate;
    const QDate week = choice_.weekly ? weekStart(date) : NoDate;
    // A week change alone stores only the week's rows; a month change stores both, the week's
    // first. For example, 31 January and 1 February 2025 fall in the same week, but the month
    // changes, so January's part of that week is stored with January's rows and 1 February starts
    // a new week group.
    if (inPeriod_ && (month != month_ || week != week_)) {
        store(Period::Week, weekly_, rows); // a week ends where its month ends
        if (month != month_)
            store(Period::Month, monthly_, rows);
    }
    // The period moves on before the category test, so a row that is counted in no group still
    // closes the previous period.
    inPeriod_ = true;
    month_ = month;
    week_ = week;

    cursor.read(categoryField_, value);
    // A null or non-integer category leaves the row out of every group.
    if (value.kind != DbValue::Kind::Int && value.kind != DbValue::Kind::LongLong)
        return;
    const int category = static_cast<int>(value.integer);
    // Only categories read in begin are summed. This also keeps categories_.at in store and
    // storeRow from failing.
    if (!categories_.count(category))
        return;
    if (choice_.weekly)
        add(weekly_, category, cursor);
    if (choice_.monthly)
        add(monthly_, category, cursor);
}

// Nothing is stored when no dated row arrived. Otherwise the order matches mid-stream: week first,
// then month.
void SubtotalRows::end(RowStore::Builder& rows)
{
    if (!inPeriod_)
        return;
    store(Period::Week, weekly_, rows);
    store(Period::Month, monthly_, rows);
    inPeriod_ = false;
}

void SubtotalRows::add(Groups& groups, int category, const DbCursor& cursor)
{
    // The first row of a category in the period sizes the sums to summed_. present records which
    // columns got any value.
    Sums& sums = groups[category];
    if (sums.values.empty()) {
        sums.values.assign(summed_.size(), 0.0);
        sums.present.assign(summed_.size(), false);
    }
    cursor.addNumbers(summed_, sums.values, sums.present);
}

// A period's rows: income classes first, then by the categories' order.
void SubtotalRows::store(Period period, Groups& groups, RowStore::Builder& rows)
{
    std::vector<int> order;
    for (const auto& entry : groups)
        order.push_back(entry.first);
    // Tuples compare in turn: categories without a class first, then by class text, then those
    // without an order, then by order, and the id breaks ties. For example, two categories with
    // the same class and orders 2 and 1 give order 1 first.
    const auto key = [this](int id) {
        const Category& c = categories_.at(id);
        // Empty values come first, as the engine sorts them.
        return std::make_tuple(c.kind.has_value(), c.kind.value_or(QString()), c.order.has_value(),
                               c.order.value_or(0), id);
    };
    std::sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
    for (int category : order)
        storeRow(period, category, groups.at(category), rows);
    // Cleared so that the next period starts with empty sums.
    groups.clear();
}

void SubtotalRows::storeRow(Period period, int category, const Sums& sums, RowStore::Builder& rows)
{
    const bool weekly = period == Period::Week;
    const Category& c = categories_.at(category);
    // For example, the week starting 30 December 2024 has its Thursday on 2 January 2025, so TRFY
    // is 2025 and TRPN is 1. A monthly row takes its month's first day.
    const QDate dated = weekly ? week_.addDays(3) : month_; // the week's Thursday names its year and month
    // Cells start as invalid variants; those still invalid at the end are skipped, so the column
    // is left unset in the row.
    std::vector<QVariant> cells(fields_.size());
    const auto set = [&](const char* name, const QVariant& v) {
        const int index = field(name);
        if (index >= 0)
            cells[static_cast<size_t>(index)] = v;
    };
    set("TRID", 0);
    if (c.kind)
        set("TRST", *c.kind);
    set("TRTYPE", QStringLiteral("Z"));
    set("TRFY", dated.year());
    set("TRPN", dated.month());
    set("TRWEEK", weekly ? week_.weekNumber() : 0);
    set("TRORDER", 1000);
    set("TRCAT1", category);
    set("TRRMK", weekly ? TransactionsGroup::WeeklyLabel : TransactionsGroup::MonthlyLabel);
    set("TRHIGHLIGHT", 0);
    // A column with no value stays empty. An amount column with a zero sum stays empty too, but
    // the three totals show 0.
    for (size_t i = 0; i < summed_.size(); ++i) {
        if (sums.present[i] && !(nullIfZero_[i] && sums.values[i] == 0))
            cells[static_cast<size_t>(summed_[i])] = sums.values[i];
    }
    // A totals column that is not fetched (position -1), or has no value, counts as 0.
    const auto total = [&](int position) {
        return position >= 0 && sums.present[static_cast<size_t>(position)] ? sums.values[static_cast<size_t>(position)]
                                                                             : 0.0;
    };
    // For example, a debit sum of -120.5 and a credit sum of -30 give a spending of 150.5. With
    // both sums 0, -(0 + 0) is -0, which equals 0, so 0.0 is stored.
    const double spent = -(total(debitTotal_) + total(creditTotal_));
    set("TRBALANCE", spent == 0 ? 0.0 : spent); // never a negative zero
    set("TRSORTMONTH", month_);
    set("TRSORTWEEK", weekly ? week_ : LastDate);
    set("TRSORTKIND", weekly ? 1 : 2);
    if (c.order)
        set("TRSORTCAT", *c.order);

    // Each cell is written by the field's declared type; a Bool column is written as an integer.
    for (size_t column = 0; column < cells.size(); ++column) {
        const QVariant& v = cells[column];
        if (!v.isValid())
            continue;
        const int at = static_cast<int>(column);
        switch (fields_[column].type) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Bool:
            rows.setInteger(at, v.toLongLong());
            break;
        case QMetaType::Double:
            rows.setDouble(at, v.toDouble());
            break;
        case QMetaType::QDate:
            rows.setDate(at, v.toDate().toJulianDay());
            break;
        case QMetaType::QString:
            rows.setText(at, v.toString());
            break;
        default:
            rows.setVariant(at, v);
            break;
        }
    }
    rows.finish();
}
