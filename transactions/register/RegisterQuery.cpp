/*
 * Rewrites the statements of the register dataset and its five filter lists from a RegisterFilter,
 * a subtotal choice and the amount columns, then opens the register and puts the cursor back on
 * the remembered row. rewrite restores every line of the register's select text before replacing
 * the amount, condition and subtotal lines, so each build starts from the stored layout; each
 * filter list gets the conditions with its own column left out. build closes the lists and the
 * register, drops or posts a pending edit, rewrites, and opens only the register with its controls
 * disabled. restorePosition tries successively coarser keys and falls back to the last row.
 */
#include "transactions/register/RegisterQuery.h"
#include "transactions/register/RegisterTail.h"
#include "transactions/register/SubtotalRows.h"

#include "reference/AccountKind.h"
#include "shell/AppPaths.h"
#include "shell/Settings.h"
#include "store/DataModule.h"
#include "store/SharedQueries.h"
#include "store/dataset/Dataset.h"
#include "transactions/PostingRules.h"
#include "transactions/TransactionStatements.h"

#include <QDir>
#include <algorithm>
#include <QFile>

namespace {

namespace Line = TransactionStatements::RegisterLine;

void setValues(Dataset& records, const QVariantMap& values)
{
    // Each map key becomes a parameter of the same name, so the keys must match the parameters the
    // condition lines name.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        records.setParam(it.key(), it.value());
}

void replaceOrRestore(Dataset& records, int line, const QString& text)
{
    // An empty condition puts back the stored line instead of leaving the previous build's
    // condition in place.
    if (text.isEmpty())
        records.restoreLine(line);
    else
        records.replaceLine(line, text);
}

// Leaves the register ready to be closed: an untouched new row goes, a changed row is stored.
void finishEditing(Tdm& module, Dataset& records)
{
    if (!records.isEditing())
        return;
    // An untouched new row is discarded instead of posted; any other pending insert or edit is
    // posted.
    if (records.state() == RecordSet::State::Insert && module.postingRules().discardUntouchedInsert(records, false))
        return;
    module.post(records);
}

bool locateFirst(Dataset& records, const std::initializer_list<std::pair<QStringList, QVariantList>>& keys)
{
    // Keys are tried in the given order and the first match wins; false when none matches.
    for (const auto& [fields, values] : keys) {
        if (records.locate(fields, values))
            return true;
    }
    return false;
}

} // namespace

QList<Dataset*> RegisterQuery::filterLists() const
{
    return {module_.qIncExpFilter(), module_.qCatFilter1(), module_.qCatFilter2(), module_.qCatFilter3(),
            module_.qRMKFilter()};
}

FilterColumn RegisterQuery::ownColumn(int listIndex)
{
    static const FilterColumn columns[] = {FilterColumn::Type, FilterColumn::Budget, FilterColumn::Place,
                                           FilterColumn::Purpose, FilterColumn::Comment};
    // The order matches filterLists; indexes below 0 map to Type and above 4 to Comment.
    return columns[std::clamp(listIndex, 0, 4)];
}

void RegisterQuery::rewrite(const RegisterFilter& filter, const SubtotalChoice& subtotals, const QStringList& amounts)
{
    Dataset& records = *module_.qTransactions();
    // conditions() can raise ColumnFilterError here, before any line is touched, so the register's
    // text stays as it was.
    const ConditionLines lines = filter.conditions();
    // Restoring first makes every replacement start from the stored text, so replaced lines never
    // pile up across builds.
    records.restoreAllLines();
    // The amounts read and the statements that write them change together.
    const QStringList amountLines = TransactionStatements::registerAmountLines(amounts);
    // One line per generated amount line, from FirstAmounts on; the insert, update and refresh
    // statements below are built from the same list.
    for (int i = 0; i < amountLines.size(); ++i)
        records.replaceLine(Line::FirstAmounts + i, amountLines[i]);
    records.setInsertSql(TransactionStatements::registerInsert(amounts));
    records.setUpdateSql(TransactionStatements::registerUpdate(amounts));
    records.setRefreshSql(TransactionStatements::registerRefresh(amounts));
    replaceOrRestore(records, Line::GridFilter, lines.gridFilter);
    replaceOrRestore(records, Line::DrillDown, lines.drillDown);
    replaceOrRestore(records, Line::NonZeroFilter, lines.nonZero);
    // Cleared on every rewrite and set again only when subtotals are chosen, so a build without
    // subtotals drops the previous subtotal rows.
    records.setRowDeriver(nullptr);
    if (subtotals.any()) {
        // The line was just restored, so this is its stored text plus the subtotal sort columns,
        // never a second copy of them.
        records.replaceLine(Line::LastColumn,
                            records.lineText(Line::LastColumn) + TransactionsGroup::transactionSortColumns(subtotals));
        records.setRowDeriver(std::make_shared<SubtotalRows>(subtotals));
    }
    setValues(records, lines.values);
    // The subtotal choice is captured by value, so the callback does not depend on the caller's
    // object outliving this call.
    records.setTailFirst(Line::DateWindow,
                         [subtotals](Dataset& set) { return RegisterTail::condition(set, subtotals); });

    const QList<Dataset*> lists = filterLists();
    for (int i = 0; i < lists.size(); ++i) {
        Dataset* list = lists[i];
        if (!list)
            continue;
        // List i leaves out ownColumn(i); e.g. list 1, qCatFilter1, gets every condition except
        // Budget, joined into its single condition line.
        const ConditionLines own = filter.conditions(ownColumn(i));
        replaceOrRestore(*list, SharedQueries::FilterConditionLine, own.joined());
        setValues(*list, own.values);
    }
    // The posting rules get the same date window the register's conditions use.
    module_.postingRules().setRegisterDateWindow(filter.dateFrom, filter.dateThru);
}

void RegisterQuery::build(const RegisterFilter& filter, const SubtotalChoice& subtotals, const QStringList& amounts)
{
    Dataset& records = *module_.qTransactions();
    // The filter lists are closed before their text changes and are not reopened by the build.
    for (Dataset* list : filterLists()) {
        if (list)
            list->close();
    }
    // A pending edit is resolved before closing, so closing does not lose it.
    finishEditing(module_, records);
    records.close();
    rewrite(filter, subtotals, amounts);
    if (Settings::instance().debugging)
        writeDebugTexts();

    PostingState& state = module_.postingRules().state();
    {
        FlagScope refreshing(state.RefreshingGrid);
        records.disableControls();
        // On any exception controls are re-enabled before rethrowing, so the grid is not left
        // frozen; the datasets then stay closed.
        try {
            records.open();
            markReadOnlyFields(records);
            restorePosition(records, subtotals);
        } catch (...) {
            records.enableControls();
            throw;
        }
        records.enableControls();
    }
    // The scroll handler is called once by hand after opening, only when one is set and rows were
    // read.
    if (records.afterScroll && !records.isEmpty())
        records.afterScroll(records);
}

QStringList RegisterQuery::amountColumnsRead(const Dataset& records)
{
    QStringList read;
    // Kept in the order of allAmountColumns, limited to the columns the open register actually
    // has.
    for (const QString& column : AccountKinds::allAmountColumns()) {
        if (records.hasField(column))
            read << column;
    }
    return read;
}

bool RegisterQuery::isEditableField(const QString& field)
{
    static const QStringList editable{QStringLiteral("TRDATE"), QStringLiteral("TRTYPEID"), QStringLiteral("TRCAT1"),
                                      QStringLiteral("TRCAT2"), QStringLiteral("TRCAT3"), QStringLiteral("TRRMK"),
                                      QStringLiteral("TRHIGHLIGHT")};
    return editable.contains(field) || AccountKinds::isAmountColumn(field);
}

void RegisterQuery::markReadOnlyFields(Dataset& records)
{
    // Every field outside the editable set, such as balances, keys and sort columns, is made read
    // only.
    for (const FieldDef& def : records.fields())
        records.field(def.name).readOnly = !isEditableField(def.name);
}

void RegisterQuery::restorePosition(Dataset& records, const SubtotalChoice& subtotals) const
{
    if (records.isEmpty())
        return;
    const RememberedRow& row = module_.postingRules().state().registerRow;
    const QString TRID = QStringLiteral("TRID"), TRDATE = QStringLiteral("TRDATE"), TRORDER = QStringLiteral("TRORDER"),
                  TRFY = QStringLiteral("TRFY"), TRWEEK = QStringLiteral("TRWEEK"), TRPN = QStringLiteral("TRPN"),
                  TRTYPE = QStringLiteral("TRTYPE"), TRCAT1 = QStringLiteral("TRCAT1");
    bool found = false;
    // Mostly the row is among the last rows, which are in before the rest; with nothing
    // remembered the register stands on its last row, and nothing has to wait for the rest.
    // A weekly subtotal row (without monthly ones) is one of a kind as a transaction is; a
    // monthly one, or a week cut by a month's end, may have a twin among the earlier rows.
    const bool nothingRemembered = row.trid == 0 && row.fiscalYear == 0;
    // Only a weekly subtotal without monthly subtotals is looked up directly; a monthly one may
    // have a twin among earlier rows.
    const bool weeklyRow = row.trid == 0 && row.week != 0 && subtotals.weekly && !subtotals.monthly;
    // E.g. TRID 0, week 12, weekly subtotals only: looked up by TRTYPE, TRFY, TRWEEK and TRCAT1;
    // every other case gives -1.
    const int present = row.trid != 0 ? records.findRow({TRID}, {row.trid})
                        : weeklyRow    ? records.findRow({TRTYPE, TRFY, TRWEEK, TRCAT1},
                                                         {row.type, row.fiscalYear, row.week, row.category1})
                                       : -1;
    if (nothingRemembered) {
        found = false;
    } else if (present >= 0) {
        records.moveTo(present);
        found = true;
    } else if (row.trid != 0) {
        // A transaction falls back from its TRID to its date and order, its date, its week, its
        // period and finally its fiscal year.
        found = locateFirst(records, {{{TRID}, {row.trid}},
                                      {{TRDATE, TRORDER}, {row.date, row.order}},
                                      {{TRDATE}, {row.date}},
                                      {{TRFY, TRWEEK}, {row.fiscalYear, row.week}},
                                      {{TRFY, TRPN}, {row.fiscalYear, row.period}},
                                      {{TRFY}, {row.fiscalYear}}});
    } else {
        // A subtotal row falls back from type, year, week and category to type, year and week,
        // then year and week, then year.
        found = locateFirst(records, {{{TRTYPE, TRFY, TRWEEK, TRCAT1}, {row.type, row.fiscalYear, row.week, row.category1}},
                                      {{TRTYPE, TRFY, TRWEEK}, {row.type, row.fiscalYear, row.week}},
                                      {{TRFY, TRWEEK}, {row.fiscalYear, row.week}},
                                      {{TRFY}, {row.fiscalYear}}});
    }
    // Both the nothing-remembered case and a failed search end on the last row.
    if (!found)
        records.last();
}

void RegisterQuery::writeDebugTexts() const
{
    const QString folder = AppPaths::instance().debugFolder;
    // Without a debug folder, or when it cannot be created, nothing is written.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    const std::pair<const char*, Dataset*> texts[] = {{"1TR1.sql", module_.qTransactions()},
                                                      {"1IncExpFilter.sql", module_.qIncExpFilter()},
                                                      {"1CatFilter1.sql", module_.qCatFilter1()}};
    for (const auto& [name, records] : texts) {
        if (!records)
            continue;
        QFile file(QDir(folder).filePath(QLatin1String(name)));
        // Only three of the datasets are written; a file that cannot be opened is skipped.
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(records->selectSql().toUtf8());
    }
}
