/*
 * Turns the register's filter state into a WHERE text and its named values. Each column filter is
 * parsed by ColumnFilter and written by LineBuilder, then the drill-down and the non-zero account
 * test are added. Every condition line begins with "  AND ". whereClause and whereValues each call
 * conditions(), and get matching parameter names because both calls follow the same path.
 */
#include "transactions/register/RegisterFilter.h"

#include "transactions/register/ColumnFilter.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

// How a filter on a column reaches the rows: the column itself, or the name of the item its
// number points to.
struct Target
{
    const char* key;        // the transaction column
    const char* titleType;  // the item list of a numbered column; nullptr: the column's own value
    const char* name;       // the name expression over the item row F
    bool liveOnly;          // deleted items show nothing, so they match nothing
    const char* parameter;  // prefix of the value names
};

// The built-in "Other" budget categories are told apart by their class, as the filter list names them.
const char* const BudgetName =
    "IIF(F.TIORDER = 950 AND F.TICID IN ('1', '2'), IIF(F.TICID = '1', 'Other Income', 'Other Expenses'), F.TIDSC30)";

// A column outside the switch falls back to the comment column.
Target targetOf(FilterColumn column)
{
    switch (column) {
    case FilterColumn::Type: return {"T.TRTYPEID", "TR", "F.TIDSC30", false, "FLT_TYPE"};
    case FilterColumn::Date: return {"T.TRDATE", nullptr, nullptr, false, "FLT_DATE"};
    case FilterColumn::Budget: return {"T.TRCAT1", "C1", BudgetName, true, "FLT_BUDGET"};
    case FilterColumn::Place: return {"T.TRCAT2", "C2", "F.TIDSC30", true, "FLT_PLACE"};
    case FilterColumn::Purpose: return {"T.TRCAT3", "C3", "F.TIDSC30", true, "FLT_PURPOSE"};
    case FilterColumn::Comment: return {"T.TRRMK", nullptr, nullptr, false, "FLT_COMMENT"};
    }
    return {"T.TRRMK", nullptr, nullptr, false, "FLT_COMMENT"};
}

QString escapeLike(QString text)
{
    // Backslashes are doubled first, so the escapes added for % and _ are not doubled again.
    // "50%_x" becomes "50\%\_x", which matches the ESCAPE '\' clause in textMatch.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    text.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return text;
}

QDate readDate(const QString& text)
{
    const QString trimmed = text.trimmed();
    // ISO is tried first. Then the system short format is tried with a two-digit year widened to
    // four, then the plain short format, then day.month.year. Text that none of them reads throws
    // an error meant for the user.
    QDate date = QDate::fromString(trimmed, Qt::ISODate);
    const QLocale locale = QLocale::system();
    if (!date.isValid()) {
        QString format = locale.dateFormat(QLocale::ShortFormat);
        if (!format.contains(QLatin1String("yyyy")))
            format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
        date = locale.toDate(trimmed, format);
    }
    if (!date.isValid())
        date = locale.toDate(trimmed, QLocale::ShortFormat);
    if (!date.isValid())
        date = QDate::fromString(trimmed, QStringLiteral("dd.MM.yyyy"));
    if (!date.isValid())
        throw ColumnFilterError(QStringLiteral("%1 is not a valid date.").arg(trimmed));
    return date;
}

const char* comparison(ColumnFilter::Op op)
{
    switch (op) {
    case ColumnFilter::Op::Less: return "<";
    case ColumnFilter::Op::LessOrEqual: return "<=";
    case ColumnFilter::Op::Greater: return ">";
    case ColumnFilter::Op::GreaterOrEqual: return ">=";
    case ColumnFilter::Op::NotEqual: return "<>";
    // Equal, and any other operator not listed, compares with "=".
    default: return "=";
    }
}

class LineBuilder
{
public:
    // Every bound value goes into this map, which the caller owns and which outlives the builder.
    explicit LineBuilder(QVariantMap& values) : values_(values) {}

    // One column's filter as a condition.
    QString column(FilterColumn column, const ColumnFilter& filter)
    {
        const Target target = targetOf(column);
        if (column == FilterColumn::Date)
            return dateCondition(target, filter);
        if (!target.titleType) {
            const QString key = QLatin1String(target.key);
            // A null column is never "<>" anything in SQL, so empty cells are added explicitly to
            // match "<>".
            if (filter.op == ColumnFilter::Op::NotEqual)
                return QStringLiteral("(%1 IS NULL OR %2)").arg(key, textMatch(key, filter, target.parameter));
            return textMatch(key, filter, target.parameter);
        }
        // Numbered columns match the item names in TITLES. A negation runs the positive test
        // inside the subquery and NOT IN outside, so rows without an item (null) also match "<>".
        ColumnFilter positive = filter;
        const bool negated = filter.op == ColumnFilter::Op::NotEqual;
        if (negated)
            positive.op = ColumnFilter::Op::Equal;
        // Only fixed strings from targetOf are spliced into this text; the user's values go in
        // through bind.
        const QString items = QStringLiteral("SELECT F.TIID FROM TITLES F WHERE F.TITYPE = '%1'%2 AND %3")
                                  .arg(QLatin1String(target.titleType),
                                       target.liveOnly ? QStringLiteral(" AND COALESCE(F.TIDEL, 0) = 0") : QString(),
                                       textMatch(QLatin1String(target.name), positive, target.parameter));
        const QString key = QLatin1String(target.key);
        if (negated)
            return QStringLiteral("(%1 IS NULL OR %1 NOT IN (%2))").arg(key, items);
        return QStringLiteral("%1 IN (%2)").arg(key, items);
    }

    QString bind(const QString& name, const QVariant& value)
    {
        // Binding a name again overwrites the earlier value.
        values_.insert(name, value);
        return QLatin1Char(':') + name;
    }

private:
    QString textValue(const QString& name, const QString& value)
    {
        // Both sides are upper-cased, which makes every text match case-insensitive.
        return QStringLiteral("UPPER(CAST(%1 AS VARCHAR(1000)))").arg(bind(name, value));
    }

    QString textMatch(const QString& expression, const ColumnFilter& filter, const char* parameter)
    {
        const QString upper = QStringLiteral("UPPER(%1)").arg(expression);
        const QString base = QLatin1String(parameter);
        switch (filter.op) {
        case ColumnFilter::Op::Contains:
            return QStringLiteral("%1 LIKE %2 ESCAPE '\\'")
                .arg(upper, textValue(base, QLatin1Char('%') + escapeLike(filter.values.value(0)) + QLatin1Char('%')));
        case ColumnFilter::Op::OneOf: {
            QStringList items;
            for (int i = 0; i < filter.values.size(); ++i)
                items << textValue(QStringLiteral("%1_%2").arg(base).arg(i), filter.values[i]);
            return QStringLiteral("%1 IN (%2)").arg(upper, items.join(QStringLiteral(", ")));
        }
        default:
            return QStringLiteral("%1 %2 %3")
                .arg(upper, QLatin1String(comparison(filter.op)), textValue(base, filter.values.value(0)));
        }
    }

    QString dateCondition(const Target& target, const ColumnFilter& filter)
    {
        const QString key = QLatin1String(target.key);
        const QString base = QLatin1String(target.parameter);
        if (filter.op == ColumnFilter::Op::OneOf) {
            QStringList items;
            for (int i = 0; i < filter.values.size(); ++i)
                items << bind(QStringLiteral("%1_%2").arg(base).arg(i), readDate(filter.values[i]));
            return QStringLiteral("%1 IN (%2)").arg(key, items.join(QStringLiteral(", ")));
        }
        // On a date, plain text means equality with that date. readDate throws on any value it
        // cannot read.
        const char* sign = filter.op == ColumnFilter::Op::Contains ? "=" : comparison(filter.op);
        return QStringLiteral("%1 %2 %3").arg(key, QLatin1String(sign), bind(base, readDate(filter.values.value(0))));
    }

    QVariantMap& values_;
};

QString asLines(const QStringList& conditions)
{
    QStringList lines;
    for (const QString& condition : conditions)
        lines << QStringLiteral("  AND ") + condition;
    // An empty list gives an empty string, which joined() then leaves out.
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString ConditionLines::joined() const
{
    QStringList parts;
    for (const QString& part : {gridFilter, drillDown, nonZero}) {
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(QLatin1Char('\n'));
}

bool RegisterFilter::columnFilterSet() const
{
    for (const QString& text : columnFilters) {
        // A text counts only if it parses to an operator, so "=" alone or blanks do not.
        if (!ColumnFilter::parse(text).isEmpty())
            return true;
    }
    return false;
}

void RegisterFilter::clearFilters()
{
    filterActive = false;
    columnFilters.clear();
    // The date window is left as it is.
    drillDown = DrillDown();
    nonZeroPrefix.clear();
}

bool RegisterFilter::isAccountPrefix(const QString& prefix)
{
    // TR, then D, C or I, then ACC and a slot from 01 to 30: "TRCACC02" passes, "TRCACC31" does
    // not.
    static const QRegularExpression pattern(QStringLiteral("^TR[DCI]ACC(0[1-9]|[12][0-9]|30)$"));
    return pattern.match(prefix).hasMatch();
}

QString RegisterFilter::fieldOf(FilterColumn column)
{
    // Drops the "T." alias: "T.TRCAT1" gives "TRCAT1".
    return QString(QLatin1String(targetOf(column).key)).mid(2);
}

ConditionLines RegisterFilter::conditions(std::optional<FilterColumn> except) const
{
    ConditionLines lines;
    // An inactive filter gives no lines and no values, even if column filters are stored.
    if (!filterActive)
        return lines;
    LineBuilder builder(lines.values);

    QStringList grid;
    for (auto it = columnFilters.constBegin(); it != columnFilters.constEnd(); ++it) {
        // except leaves out one column's own filter.
        if (except && *except == it.key())
            continue;
        const ColumnFilter filter = ColumnFilter::parse(it.value());
        if (!filter.isEmpty())
            grid << builder.column(it.key(), filter);
    }
    lines.gridFilter = asLines(grid);

    if (drillDown.active) {
        QStringList drill;
        // A category of 0 means no category restriction.
        if (drillDown.category1 != 0)
            drill << QStringLiteral("T.TRCAT1 = %1").arg(builder.bind(QStringLiteral("DRILL_CAT1"), drillDown.category1));
        if (!drillDown.typeLetter.isEmpty())
            drill << QStringLiteral("T.TRTYPE = %1").arg(builder.bind(QStringLiteral("DRILL_TYPE"), drillDown.typeLetter));
        QStringList periods;
        int n = 0;
        // n numbers the two ranges 1 and 2, so their values are DRILL_FY1, DRILL_FY2 and so on. A
        // range that is not set is skipped, but its number is still used up.
        for (const PeriodRange& range : {drillDown.first, drillDown.second}) {
            ++n;
            if (!range.isSet())
                continue;
            periods << QStringLiteral("T.TRFY = %1 AND T.TRPN >= %2 AND T.TRPN <= %3")
                           .arg(builder.bind(QStringLiteral("DRILL_FY%1").arg(n), range.year),
                                builder.bind(QStringLiteral("DRILL_FROM%1").arg(n), range.fromMonth),
                                builder.bind(QStringLiteral("DRILL_TO%1").arg(n), range.toMonth));
        }
        if (!periods.isEmpty())
            drill << QStringLiteral("((%1))").arg(periods.join(QStringLiteral(")\n   OR (")));
        lines.drillDown = asLines(drill);
    }

    if (nonZeroFilter()) {
        if (!isAccountPrefix(nonZeroPrefix))
            throw ColumnFilterError(QStringLiteral("\"%1\" is not an account of the register.").arg(nonZeroPrefix));
        // A name checked against the schema's account columns, never outside text.
        lines.nonZero = asLines({QStringLiteral("(T.%1DEBAA > 0 OR T.%1CREAA > 0)").arg(nonZeroPrefix)});
    }
    return lines;
}

QString RegisterFilter::whereClause() const
{
    // TRST = '1' and the date window always apply, whatever the other filters are.
    QString text = QStringLiteral("T.TRST = '1' AND T.TRDATE >= :DateFrom AND T.TRDATE <= :DateThru");
    const QString more = conditions().joined();
    if (!more.isEmpty())
        text += QLatin1Char('\n') + more;
    return text;
}

QVariantMap RegisterFilter::whereValues() const
{
    // conditions() is called again here; the names it binds match those in whereClause's text.
    QVariantMap values = conditions().values;
    values.insert(QStringLiteral("DateFrom"), dateFrom);
    values.insert(QStringLiteral("DateThru"), dateThru);
    return values;
}
