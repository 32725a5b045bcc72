/*
 * Keeps one grid's columns in their fixed layout and applies it again whenever the model resets or
 * gains columns. prepareFields sets captions, amount formats and read-only marks on the record
 * set's field definitions. setVisibility stores what to show, and apply then hides sections, picks
 * the text-edge column for the delegate, rebuilds the pair titles and reapplies the footers. Text
 * column widths come from applyDefaultTextWidths for fields the saved layout does not name;
 * account columns share one width, raised to a measured minimum in the constructor.
 */
#include "transactions/register/ui/RegisterGridColumns.h"

#include "reference/categories/CategoryCaptions.h"
#include "shell/NumberFormats.h"
#include "shell/ParamList.h"
#include "shell/Settings.h"
#include "shell/ui/grid/GridCellText.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "store/dataset/DatasetModel.h"
#include "store/dataset/RecordSet.h"
#include "transactions/register/RegisterColumns.h"
#include "transactions/register/RegisterQuery.h"
#include "shell/ui/grid/PairTitleOverlay.h"
#include "transactions/register/ui/RegisterDelegate.h"

#include <QHeaderView>

namespace {

// Wide enough for the longest date of the user's date format.
int dateWidth(const QFontMetrics& metrics)
{
    // The "88/88/8888" mask is the starting width; the 28th of each month is also measured in the
    // user's date format, since a month name can be wider, and 14 pixels of padding are added.
    int widest = metrics.horizontalAdvance(QStringLiteral("88/88/8888"));
    const FieldDef date = FieldDef::of(QStringLiteral("TRDATE"), QMetaType::QDate);
    for (int month = 1; month <= 12; ++month)
        widest = std::max(widest, metrics.horizontalAdvance(GridCellText::display(date, QDate(2028, month, 28))));
    return widest + 14;
}

// apply gives the dark line to the first visible field in this list: with comments hidden it moves
// to the purpose column, and so on back to the date.
const QStringList TextEdgeOrder{QStringLiteral("TRRMK"), QStringLiteral("TRCAT3"), QStringLiteral("TRCAT2"),
                                QStringLiteral("TRCAT1"), QStringLiteral("TRTYPEID"), QStringLiteral("TRDATE")};

} // namespace

RegisterGridColumns::RegisterGridColumns(TallicorGrid* grid, RegisterDelegate* delegate, bool forecast)
    : QObject(grid), grid_(grid), delegate_(delegate), forecast_(forecast)
{
    // The overlay is a child of the header, so it draws over the title row.
    overlay_ = new PairTitleOverlay(grid_->horizontalHeader());
    if (QAbstractItemModel* model = grid_->model()) {
        // These connections are made only if the grid already has a model at construction.
        connect(model, &QAbstractItemModel::modelReset, this, &RegisterGridColumns::apply);
        connect(model, &QAbstractItemModel::columnsInserted, this, &RegisterGridColumns::apply);
    }
    // Narrower than a six-digit amount with cents is never useful.
    const int minimum = grid_->fontMetrics().horizontalAdvance(QStringLiteral("-88,888.00")) + 8;
    // A saved width of 0 or less falls back to 46, and either value is raised to the measured
    // minimum; if "-88,888.00" measures 60 pixels, the width becomes at least 68.
    accountWidth_ = std::max(Settings::instance().transactionsGridColumnWidth > 0
                                 ? Settings::instance().transactionsGridColumnWidth
                                 : 46,
                             minimum);
}

RegisterGridColumns::~RegisterGridColumns()
{
    delete overlay_.data(); // it lives on the grid's title row, which outlives these columns
}

QString RegisterGridColumns::captionOf(const QString& field)
{
    static const QHash<QString, QString> captions{
        {QStringLiteral("TRDATE"), QStringLiteral("Date")},
        {QStringLiteral("TRTYPEID"), QStringLiteral("Type")},
        {QStringLiteral("TRCAT1"), QStringLiteral("Budget")},
        {QStringLiteral("TRBALDEB"), QStringLiteral("Debit\nBalance")},
        {QStringLiteral("TRBALCRE"), QStringLiteral("Credit Card\nBalance")},
        {QStringLiteral("TRBALREIM"), QStringLiteral("Reimburse-\nments")},
        {QStringLiteral("TRBALSPEC"), QStringLiteral("Special\nBalance")},
        {QStringLiteral("TRBALPROJREIM"), QStringLiteral("Projected\nBalance")},
        {QStringLiteral("TRBALPROJSPEC"), QStringLiteral("Projected\nBalance")},
        {QStringLiteral("TRBALPROJ"), QStringLiteral("Projected\nBalance")},
        {QStringLiteral("TRBALINV"), QStringLiteral("Invest-\nments Balance")},
        {QStringLiteral("TRBALTOTAL"), QStringLiteral("Total\nBalance")},
        {QStringLiteral("TRBALPROJREIMINV"), QStringLiteral("Total Projected\nBalance")},
        {QStringLiteral("TRBALPROJSPECINV"), QStringLiteral("Total Projected\nBalance")},
        {QStringLiteral("TRBALPROJINV"), QStringLiteral("Total Projected\nBalance")},
    };
    // Place, purpose and comment captions come from CategoryCaptions and are checked before the
    // table, so they follow that source.
    if (field == QLatin1String("TRCAT2"))
        return CategoryCaptions::places();
    if (field == QLatin1String("TRCAT3"))
        return CategoryCaptions::purposes();
    if (field == QLatin1String("TRRMK"))
        return CategoryCaptions::comment();
    if (field == QLatin1String("TRBALANCE")) {
        const ParamList& params = ParamList::instance();
        // TRBALANCE reads "Total Balance" when reimbursements or special projects are enabled, and
        // "Actual Balance" otherwise.
        const bool extras = params.flag(QLatin1String(ParamList::EnableReimbursements)) ||
                            params.flag(QLatin1String(ParamList::EnableSpecialProjects));
        return extras ? QStringLiteral("Total\nBalance") : QStringLiteral("Actual\nBalance");
    }
    // Amount columns get an empty first line with "+" for debit fields (ending "DEBAA") and "-"
    // for all others below it; the first line is left to the pair title drawn by the overlay.
    if (AccountKinds::isAmountColumn(field))
        return field.endsWith(QLatin1String("DEBAA")) ? QStringLiteral("\n+") : QStringLiteral("\n-");
    // A field with no caption keeps its own name as the title.
    return captions.value(field, field);
}

void RegisterGridColumns::prepareFields()
{
    RecordSet* records = grid_->recordSet();
    // Nothing is prepared while the record set is missing or closed, which is why this must run
    // after every open.
    if (!records || !records->isActive())
        return;
    const int rounding = Settings::instance().roundAmounts;
    const QString display = NumberFormats::amountDisplay(rounding);
    const QString edit = NumberFormats::amountEdit(rounding);
    for (const QString& field : RegisterColumns::fields()) {
        if (!records->hasField(field))
            continue;
        FieldDef& def = records->field(field);
        def.displayLabel = captionOf(field);
        // Only Double fields take the amount formats, which follow the rounding setting.
        if (def.type == QMetaType::Double) {
            def.displayFormat = display;
            def.editFormat = edit;
        }
        // The read-only mark is set in both directions on every call, so a field can become
        // editable again.
        def.readOnly = !RegisterQuery::isEditableField(field);
    }
    // The titles changed behind the model's back: the title row measures itself again (two lines).
    if (QAbstractItemModel* model = grid_->model(); model && model->columnCount() > 0)
        emit model->headerDataChanged(Qt::Horizontal, 0, model->columnCount() - 1);
}

void RegisterGridColumns::setVisibility(const Visibility& visibility)
{
    visibility_ = visibility;
    apply();
}

int RegisterGridColumns::shownPairs(AccountKind kind) const
{
    int count = 0;
    for (const AccountPair& pair : visibility_.pairs)
        count += pair.kind == kind && pair.shown ? 1 : 0;
    return count;
}

int RegisterGridColumns::lastShownSlot(AccountKind kind) const
{
    // This reports the highest slot among shown pairs, not their number: shown slots 2 and 5 give
    // 5 here but 2 from shownPairs, and 0 when none is shown.
    int last = 0;
    for (const AccountPair& pair : visibility_.pairs) {
        if (pair.kind == kind && pair.shown)
            last = std::max(last, pair.slot);
    }
    return last;
}

bool RegisterGridColumns::anyAccountShown() const
{
    for (const AccountPair& pair : visibility_.pairs) {
        if (pair.shown)
            return true;
    }
    return false;
}

void RegisterGridColumns::setAccountWidth(int width)
{
    // Widths of 0 or less are ignored and the previous width is kept; all positions from
    // FirstAccount up to Count get the new width, hidden or not.
    if (width <= 0)
        return;
    accountWidth_ = width;
    for (int position = RegisterColumns::FirstAccount; position < RegisterColumns::Count; ++position)
        grid_->setPreferredColumnWidth(RegisterColumns::fields()[position], width);
}

void RegisterGridColumns::applyDefaultTextWidths()
{
    // The saved layout is read only on the first call, and names are upper-cased to match the
    // field names in the list; later changes to the saved layout are not seen.
    if (!savedWidthsRead_) {
        savedWidthsRead_ = true;
        for (const TallicorGrid::ColumnLayout& layout : grid_->columnLayouts())
            savedWidths_.insert(layout.field.toUpper());
    }
    const QFontMetrics metrics = grid_->fontMetrics();
    const std::pair<const char*, int> widths[] = {
        {"TRDATE", dateWidth(metrics)},
        {"TRTYPEID", 80},
        {"TRCAT1", 100},
        {"TRCAT2", 105},
        {"TRCAT3", 85},
        {"TRRMK", 130}};
    for (const auto& [field, width] : widths) {
        if (!savedWidths_.contains(QLatin1String(field)))
            grid_->setPreferredColumnWidth(QLatin1String(field), width);
    }
    // The account width is applied again on every call.
    setAccountWidth(accountWidth_);
}

void RegisterGridColumns::apply()
{
    QAbstractItemModel* model = grid_->model();
    if (!model)
        return;
    // The debit and credit fields of a pair map to the same flag, so both columns hide together;
    // an amount column with no pair defaults to false and stays hidden.
    QHash<QString, bool> pairShown;
    for (const AccountPair& pair : visibility_.pairs) {
        pairShown.insert(pair.debitField(), pair.shown);
        pairShown.insert(pair.creditField(), pair.shown);
    }
    QHeaderView* header = grid_->horizontalHeader();
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString field = grid_->fieldName(column);
        const int position = RegisterColumns::positionOf(field);
        // Fields outside the layout, or always hidden, start hidden; the branches below override
        // this for place, purpose, comment, amount and balance fields whatever their position.
        bool hidden = position < 0 || RegisterColumns::alwaysHidden(position);
        if (field == QLatin1String("TRCAT2"))
            hidden = !visibility_.place;
        else if (field == QLatin1String("TRCAT3"))
            hidden = !visibility_.purpose;
        else if (field == QLatin1String("TRRMK"))
            hidden = !visibility_.comment;
        else if (AccountKinds::isAmountColumn(field))
            hidden = !pairShown.value(field, false);
        else if (RegisterColumns::balanceFields().contains(field))
            hidden = !visibility_.balances.contains(field);
        // Only sections whose state actually differs are touched.
        if (header->isSectionHidden(column) != hidden)
            header->setSectionHidden(column, hidden);
    }
    // With no visible text column the edge is -1, so the delegate draws no text-edge line.
    int edge = -1;
    for (const QString& field : TextEdgeOrder) {
        const int column = grid_->columnOfField(field);
        if (column >= 0 && !header->isSectionHidden(column)) {
            edge = column;
            break;
        }
    }
    delegate_->setTextEdgeColumn(edge);
    // Titles and footers are redone after every hide pass, because a reset or an insert can change
    // the column indices they depend on.
    applyTitles();
    setFooters(footers_);
}

void RegisterGridColumns::applyTitles()
{
    QList<PairTitleOverlay::Pair> pairs;
    for (const AccountPair& pair : visibility_.pairs) {
        if (!pair.shown)
            continue;
        const int left = grid_->columnOfField(pair.debitField());
        const int right = grid_->columnOfField(pair.creditField());
        // A pair gets a title only when both of its columns are present in the model.
        if (left >= 0 && right >= 0)
            pairs.append({left, right, pair.title});
    }
    overlay_->setPairs(pairs);
}

void RegisterGridColumns::setFooters(const QHash<QString, double>& values)
{
    footers_ = values;
    QAbstractItemModel* model = grid_->model();
    if (!model)
        return;
    // The footer row is switched on each time, and columns without a value are cleared, so totals
    // from earlier rows never linger.
    grid_->setFooterVisible(true);
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString field = grid_->fieldName(column);
        // The "Current" label belongs to the register only; in the forecast the date column falls
        // through to the value lookup below.
        if (field == QLatin1String("TRDATE") && !forecast_) {
            grid_->setFooterText(column, QStringLiteral("Current"));
        } else if (field == QLatin1String("TRTYPEID")) {
            grid_->setFooterText(column, forecast_ ? QStringLiteral("Forecast") : QStringLiteral("Total"));
        } else if (const auto it = footers_.constFind(field); it != footers_.constEnd()) {
            // Any field with a value in the hash, text column or not, is formatted as an amount.
            grid_->setFooterText(column, NumberFormats::formatAmount(*it));
        } else {
            grid_->clearFooter(column);
        }
    }
}
