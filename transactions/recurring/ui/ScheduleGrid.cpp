/*
 * Sets up the scheduled-transactions grid over the data module's recurring-transactions dataset:
 * its columns, the lookup editors of the interval, type and category cells, the painted
 * separators, the coloured rows and the account amount columns. bind attaches a SectionGridModel
 * whose configureModel step gives titles, lookups and the type setter. applyColumns hides fields
 * and assigns editors and footer sums, and it runs again after each model reset.
 * rebuildAccountColumns takes the account pairs from the frame and sets the saved amount width
 * once per binding, and syncAmountWidths keeps every amount column equally wide, with resizing_
 * stopping its own changes from echoing back.
 */
#include "transactions/recurring/ui/ScheduleGrid.h"

#include "reference/sections/ui/LookupDelegate.h"
#include "reference/sections/ui/SectionColors.h"
#include "reference/sections/ui/SectionGridModel.h"
#include "shell/NumberFormats.h"
#include "shell/ParamList.h"
#include "shell/Settings.h"
#include "shell/ui/framework/Messages.h"
#include "shell/ui/grid/GridCellText.h"
#include "shell/ui/grid/GridItemDelegate.h"
#include "shell/ui/grid/PairTitleOverlay.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "store/DataModule.h"
#include "store/dataset/Dataset.h"
#include "store/dataset/FieldValue.h"
#include "transactions/PostingRules.h"
#include "transactions/recurring/ScheduleCategoryNames.h"
#include "transactions/recurring/ScheduledSectionLists.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <algorithm>

namespace {

const QString TRDATE = QStringLiteral("TRDATE");
const QString TRTYPEID = QStringLiteral("TRTYPEID");
const QString TRCAT1 = QStringLiteral("TRCAT1");
const QString TRRMK = QStringLiteral("TRRMK");

// These fields are kept as model columns but never shown; applyColumns hides them on every pass.
const QStringList& hiddenFields()
{
    static const QStringList fields = {QStringLiteral("TRWEEK"), QStringLiteral("TRFLAG"), QStringLiteral("TRTYPE"),
                                       QStringLiteral("TRID"), QStringLiteral("TRORDER")};
    return fields;
}

// Integers in the same colour form as the configured colours; colorFromSetting turns them into
// QColor.
constexpr int ImbalancedBackground = 13551615;
constexpr int ImbalancedText = 393372;
constexpr int LineColor = 6316128;

// Cells of the schedule grid: the separating lines after amount pairs and the comment, and the
// start date's own refusal of text that is not a date.
class ScheduleCellDelegate : public GridItemDelegate
{
public:
    // ScheduleGrid supplies the column facts (which columns are credit-side, which amount column
    // is last visible) that paint reads on every cell.
    ScheduleCellDelegate(TallicorGrid* grid, ScheduleGrid* owner) : GridItemDelegate(grid), grid_(grid), owner_(owner) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The cell is drawn normally first. A line on its right edge follows only for the
        // credit-side column of a pair and for the comment column.
        GridItemDelegate::paint(painter, option, index);
        const int column = index.column();
        const bool amountEdge = owner_->isRightAmountColumn(column);
        if (!amountEdge && grid_->fieldName(column) != TRRMK)
            return;
        // The rightmost visible amount column gets a black edge; every other separator uses
        // LineColor.
        const bool last = amountEdge && column == owner_->lastVisibleAmountColumn();
        painter->save();
        painter->setPen(last ? QColor(Qt::black) : colorFromSetting(LineColor));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* line = qobject_cast<QLineEdit*>(editor);
        RecordSet* records = grid_->recordSet();
        if (line && records && grid_->fieldName(index.column()) == TRDATE) {
            const FieldDef& field = records->field(TRDATE);
            // If the text is unchanged from what was shown, nothing is committed, so an untouched
            // cell keeps its value and its record state.
            if (line->text() == editText(field, index.data(Qt::EditRole)))
                return;
            QVariant value;
            QString error;
            // Non-empty text that does not parse as a date shows an error and writes nothing.
            // Empty text goes on to the base delegate like any other field.
            if (!line->text().trimmed().isEmpty() && !GridCellText::fromText(field, line->text(), &value, &error)) {
                ShowErrorMessage(line->text() + QStringLiteral(" is not a valid date."));
                return;
            }
        }
        GridItemDelegate::setModelData(editor, model, index);
    }

private:
    TallicorGrid* grid_;
    ScheduleGrid* owner_;
};

} // namespace

const QStringList& ScheduleGrid::columnFields()
{
    // Built once. The order fixes the model's columns: the leading fields, then every amount
    // column of AccountKinds, then TRID and TRORDER.
    static const QStringList fields = [] {
        QStringList list = {QStringLiteral("TRWEEK"), QStringLiteral("TRFLAG"), QStringLiteral("TRST"), TRDATE,
                            TRTYPEID,                 QStringLiteral("TRTYPE"), TRCAT1,
                            QStringLiteral("TRCAT2"), QStringLiteral("TRCAT3"), TRRMK};
        list << AccountKinds::allAmountColumns();
        list << QStringLiteral("TRID") << QStringLiteral("TRORDER");
        return list;
    }();
    return fields;
}

ScheduleGrid::ScheduleGrid(TallicorGrid* grid) : QObject(grid), grid_(grid)
{
    grid_->setObjectName(QStringLiteral("grRecurTrans"));
    grid_->setSharedKeyHandling(true);
    grid_->setShowsSelectionSum(true);
    grid_->setAppendAllowed(true);
    grid_->setFooterVisible(true);
    grid_->setItemDelegate(new ScheduleCellDelegate(grid_, this));
    // Sections stay in logical order, which lastVisibleAmountColumn and the pair titles rely on
    // when they treat a higher column index as further right.
    grid_->horizontalHeader()->setSectionsMovable(false);
    pairTitles_ = new PairTitleOverlay(grid_->horizontalHeader());
    // The titles of the three custom fields, read from the parameter list with numbers 1 to 3;
    // applyCustomColumns reads them again.
    for (int i = 0; i < 3; ++i)
        customTitles_[i] = ParamList::instance().customName(i + 1);

    // Makes an item provider for one lookup dataset. The dataset is fetched from the data module
    // at each call, so it follows a module opened after construction, and no module gives an empty
    // list.
    auto lookupItems = [](Dataset* (Tdm::*list)() const, const QString& key, const QString& text) {
        return [list, key, text](const QModelIndex&) {
            Tdm* module = dm();
            return module ? LookupDelegate::itemsOf((module->*list)(), key, text) : QList<LookupDelegate::Item>();
        };
    };
    intervalDelegate_ = new LookupDelegate(lookupItems(&Tdm::qRecurTypes, QStringLiteral("TICID"),
                                                       QStringLiteral("TIDSC30")), this);
    typeDelegate_ = new LookupDelegate(
        [](const QModelIndex&) {
            Tdm* module = dm();
            Dataset* types = module ? module->qIncExp() : nullptr;
            const int letter = types ? types->fieldIndex(QStringLiteral("TICID")) : -1;
            // Only types whose class letter typeOffered accepts appear in the type list.
            return LookupDelegate::itemsOf(types, QStringLiteral("TIID"), QStringLiteral("TIDSC30"), [&](int row) {
                return ScheduledSectionLists::typeOffered(types->valueAt(row, letter).toString());
            });
        },
        this);
    typeDelegate_->setPopupWidth(150);
    placeDelegate_ = new LookupDelegate(lookupItems(&Tdm::qCat2Lookup, QStringLiteral("TIID"),
                                                    QStringLiteral("TIDSC30")), this);
    purposeDelegate_ = new LookupDelegate(lookupItems(&Tdm::qCat3Lookup, QStringLiteral("TIID"),
                                                      QStringLiteral("TIDSC30")), this);
    // The place and purpose lookups let a typed unknown name become a new category with title type
    // C2 or C3 and class "X". The new key goes back to the editor; it stays an empty QVariant when
    // no module is open or the creation does not finish.
    for (auto [delegate, type] : {std::pair{placeDelegate_, "C2"}, std::pair{purposeDelegate_, "C3"}}) {
        const QString titleType = QLatin1String(type);
        delegate->setNewNameHandler([titleType](const QModelIndex&, const QString& text) {
            Tdm* module = dm();
            QVariant key;
            TallicorGrid::runGuarded([&] {
                if (module)
                    key = ScheduleCategoryNames::create(*module, titleType, text, QStringLiteral("X"));
            });
            return key;
        });
    }
    // The budget categories of the row's type (type 7 offers those of class 4 as well).
    budgetDelegate_ = new LookupDelegate(
        [this](const QModelIndex& index) {
            QList<LookupDelegate::Item> items;
            Tdm* module = dm();
            RecordSet* rows = definitions();
            Dataset* categories = module ? module->qCat1Lookup() : nullptr;
            // There are no items when the categories are not open or when the row lies past the
            // end of the definitions.
            if (!categories || !categories->isActive() || !rows || index.row() >= rows->rowCount())
                return items;
            const int type = rows->valueAt(index.row(), rows->fieldIndex(TRTYPEID)).toInt();
            const int key = categories->fieldIndex(QStringLiteral("TIID"));
            const int text = categories->fieldIndex(QStringLiteral("TIDSC30"));
            const int cls = categories->fieldIndex(QStringLiteral("TICID"));
            const int order = categories->fieldIndex(QStringLiteral("TIORDER"));
            QList<std::pair<int, LookupDelegate::Item>> ordered;
            for (int row = 0; row < categories->rowCount(); ++row) {
                // Class codes are trimmed before the comparison, so " 3" matches a row of type 3.
                const QString classCode = categories->valueAt(row, cls).toString().trimmed();
                if (classCode != QString::number(type) && !(type == 7 && classCode == QLatin1String("4")))
                    continue;
                ordered.append({categories->valueAt(row, order).toInt(),
                                {categories->valueAt(row, key), categories->valueAt(row, text).toString()}});
            }
            // Entries are sorted by TIORDER, and stable_sort keeps dataset order among equal
            // values: orders 2, 1, 1 list the second row, then the third, then the first.
            std::stable_sort(ordered.begin(), ordered.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& entry : ordered)
                items.append(entry.second);
            return items;
        },
        this);

    // Every column resize reaches syncAmountWidths, which ignores columns that are not amounts.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int size) { syncAmountWidths(logical, size); });
}

Dataset* ScheduleGrid::definitions() const
{
    return bound_.data();
}

int ScheduleGrid::columnOf(const QString& field) const
{
    return model_ ? model_->columnOf(field) : -1;
}

void ScheduleGrid::bind()
{
    Tdm* module = dm();
    Dataset* current = module && module->isOpen() ? module->qRecurTransactions() : nullptr;
    // Rebinding happens only when the dataset object changes, so showing the section again keeps
    // the model, its columns and its widths.
    if (!current || current == bound_)
        return;
    bound_ = current;
    SectionGridModel::showIn(grid_, model_, current, columnFields(), this, [this] { configureModel(); });
    // built_ is reset so that the next rebuildAccountColumns applies the saved width to the new
    // model's amount columns.
    built_ = false;
    // Hidden columns, delegates and footers are set again after each model reset, not only here.
    connect(model_, &QAbstractItemModel::modelReset, this, &ScheduleGrid::applyColumns);
    applyColumns();
}

void ScheduleGrid::configureModel()
{
    SectionGridModel& m = *model_;
    Tdm* module = dm();
    m.setTitle(QStringLiteral("TRST"), QStringLiteral("Interval"));
    m.setTitle(TRDATE, QStringLiteral("Start Date"));
    m.setTitle(TRTYPEID, QStringLiteral("Type"));
    m.setTitle(TRCAT1, QStringLiteral("Budget"));
    const char* customFields[3] = {"TRCAT2", "TRCAT3", "TRRMK"};
    for (int i = 0; i < 3; ++i) {
        m.setTitle(QLatin1String(customFields[i]), customTitles_[i]);
        m.setHint(QLatin1String(customFields[i]), customTitles_[i]);
    }
    m.setLookup(QStringLiteral("TRST"), module->qRecurTypes(), QStringLiteral("TICID"), QStringLiteral("TIDSC30"));
    m.setLookup(TRTYPEID, module->qIncExp(), QStringLiteral("TIID"), QStringLiteral("TIDSC30"));
    m.setLookup(TRCAT1, module->qCat1Lookup(), QStringLiteral("TIID"), QStringLiteral("TIDSC30"));
    m.setLookup(QStringLiteral("TRCAT2"), module->qCat2Lookup(), QStringLiteral("TIID"), QStringLiteral("TIDSC30"));
    m.setLookup(QStringLiteral("TRCAT3"), module->qCat3Lookup(), QStringLiteral("TIID"), QStringLiteral("TIDSC30"));
    // The type cell brings the type's budget category with it.
    m.setSetter(TRTYPEID, [](RecordSet& records, const QVariant& value) {
        if (Tdm* current = dm())
            current->postingRules().chooseType(records, value.toInt());
    });
    // Pairs already known are titled here; pairs that arrive later are titled by
    // rebuildAccountColumns.
    for (const ScheduleAccountColumns::Pair& pair : pairs_) {
        m.setTitle(pair.debitField(), pair.debitTitle());
        m.setTitle(pair.creditField(), pair.creditTitle());
    }
    applyRowColors();
}

void ScheduleGrid::applyRowColors()
{
    // A transfer whose amounts do not balance stands out while "Highlight Imbalanced Transfers" is on.
    model_->setRowColors([this](int row) {
        SectionGridModel::RowColors colors;
        RecordSet* rows = definitions();
        if (!rows || !Settings::instance().highlightImbalancedTransfers || row >= rows->rowCount())
            return colors;
        // The row being inserted is not coloured while it is being typed.
        if (rows->state() == RecordSet::State::Insert && rows->currentRow() == row)
            return colors;
        // Only rows whose budget category key is 990 are checked.
        if (rows->valueAt(row, rows->fieldIndex(TRCAT1)).toInt() != 990)
            return colors;
        double net = 0;
        const QStringList& amounts = AccountKinds::allAmountColumns();
        // Amount columns at even positions of the list add and those at odd positions subtract.
        // For example, 100 at position 0 and 100 at position 3 give 0 and no colour, while 100
        // against 90 gives 10 and colours the row.
        for (int i = 0; i < amounts.size(); ++i) {
            const int column = rows->fieldIndex(amounts[i]);
            if (column >= 0)
                net += (i % 2 == 0 ? 1 : -1) * rows->valueAt(row, column).toDouble();
        }
        // The tolerance ignores floating-point leftovers in the sum.
        if (std::abs(net) > 5e-10) {
            colors.background = colorFromSetting(ImbalancedBackground);
            colors.text = colorFromSetting(ImbalancedText);
        }
        return colors;
    });
}

void ScheduleGrid::applyColumns()
{
    if (!model_ || model_->columnCount() == 0)
        return;
    const char* customFields[3] = {"TRCAT2", "TRCAT3", "TRRMK"};
    for (const QString& field : hiddenFields()) {
        if (const int column = columnOf(field); column >= 0)
            grid_->setColumnHidden(column, true);
    }
    for (int i = 0; i < 3; ++i) {
        // Custom columns follow customShown_, which applyCustomColumns sets.
        if (const int column = columnOf(QLatin1String(customFields[i])); column >= 0)
            grid_->setColumnHidden(column, !customShown_[i]);
    }
    const QList<std::pair<QString, LookupDelegate*>> lookups = {
        {QStringLiteral("TRST"), intervalDelegate_}, {TRTYPEID, typeDelegate_},
        {TRCAT1, budgetDelegate_},                   {QStringLiteral("TRCAT2"), placeDelegate_},
        {QStringLiteral("TRCAT3"), purposeDelegate_}};
    for (const auto& [field, delegate] : lookups) {
        if (const int column = columnOf(field); column >= 0)
            grid_->setItemDelegateForColumn(column, delegate);
    }
    if (const int type = columnOf(TRTYPEID); type >= 0)
        grid_->setFooterText(type, QStringLiteral("Balance"));
    // Every amount column gets a footer sum. It is visible only when a pair in pairs_ names it and
    // that pair is shown, so the amount fields of accounts missing from pairs_ stay hidden.
    for (const QString& amount : AccountKinds::allAmountColumns()) {
        const int column = columnOf(amount);
        if (column < 0)
            continue;
        grid_->setFooterSum(column);
        bool shown = false;
        for (const ScheduleAccountColumns::Pair& pair : pairs_) {
            if (pair.debitField() == amount || pair.creditField() == amount) {
                shown = pair.shown;
                break;
            }
        }
        grid_->setColumnHidden(column, !shown);
    }
    applyPairTitles();
}

void ScheduleGrid::applyPairTitles()
{
    // Each account's name across its "+" and "-" columns, as in the register.
    QList<PairTitleOverlay::Pair> titles;
    for (const ScheduleAccountColumns::Pair& pair : pairs_) {
        const int left = columnOf(pair.debitField());
        const int right = columnOf(pair.creditField());
        // A pair gets a spanning title only when it is shown and both of its columns exist.
        if (pair.shown && left >= 0 && right >= 0)
            titles.append({left, right, pair.name});
    }
    pairTitles_->setPairs(titles);
}

void ScheduleGrid::rebuildAccountColumns(const QList<ScheduleAccountColumns::Pair>& pairs)
{
    // The pairs are kept even without a model, so configureModel titles them once a model exists.
    pairs_ = pairs;
    if (!model_)
        return;
    for (const ScheduleAccountColumns::Pair& pair : pairs_) {
        model_->setTitle(pair.debitField(), pair.debitTitle());
        model_->setTitle(pair.creditField(), pair.creditTitle());
    }
    // The stored width is applied once per binding, and later calls keep the widths the user set;
    // a stored width of 0 or less falls back to 46.
    if (!built_ && model_->columnCount() > 0) {
        int width = Settings::instance().scheduledTransactionsGridColumnWidth;
        if (width <= 0)
            width = 46;
        // resizing_ makes syncAmountWidths ignore the resize signals raised by these calls, so
        // they neither resize each other nor rewrite the stored setting.
        resizing_ = true;
        for (const QString& amount : AccountKinds::allAmountColumns()) {
            if (const int column = columnOf(amount); column >= 0)
                grid_->setColumnWidth(column, width);
        }
        resizing_ = false;
        built_ = true;
    }
    applyColumns();
    // The header recomputes its size hint after the titles change.
    grid_->horizontalHeader()->updateGeometry();
}

void ScheduleGrid::syncAmountWidths(int logical, int newSize)
{
    // Only a resize of an amount column to a positive size spreads. For example, dragging one
    // amount column to 60 sets every other amount column to 60 and stores 60 as the width for the
    // next binding.
    if (resizing_ || newSize <= 0 || !model_ || !AccountKinds::isAmountColumn(grid_->fieldName(logical)))
        return;
    // The flag stays set while the other columns are resized, so their own sectionResized signals
    // return at the first check instead of recursing.
    resizing_ = true;
    for (const QString& amount : AccountKinds::allAmountColumns()) {
        const int column = columnOf(amount);
        if (column >= 0 && column != logical)
            grid_->setColumnWidth(column, newSize);
    }
    resizing_ = false;
    Settings::instance().scheduledTransactionsGridColumnWidth = newSize;
}

void ScheduleGrid::applyCustomColumns(bool demo)
{
    const Settings& settings = Settings::instance();
    const bool use[3] = {settings.useCustom1, settings.useCustom2, settings.useCustom3};
    for (int i = 0; i < 3; ++i) {
        // Demo mode shows all three custom columns whatever the settings say.
        customShown_[i] = demo || use[i];
        customTitles_[i] = ParamList::instance().customName(i + 1);
    }
    if (!model_)
        return;
    const char* customFields[3] = {"TRCAT2", "TRCAT3", "TRRMK"};
    for (int i = 0; i < 3; ++i) {
        model_->setTitle(QLatin1String(customFields[i]), customTitles_[i]);
        model_->setHint(QLatin1String(customFields[i]), customTitles_[i]);
    }
    applyColumns();
}

void ScheduleGrid::setNewBudgetNamesAllowed(bool allowed)
{
    if (!allowed) {
        // An empty handler removes the option of typing a new budget category name.
        budgetDelegate_->setNewNameHandler({});
        return;
    }
    budgetDelegate_->setNewNameHandler([this](const QModelIndex& index, const QString& text) {
        QVariant key;
        RecordSet* rows = definitions();
        Tdm* module = dm();
        if (!rows || !module || index.row() >= rows->rowCount())
            return key;
        // The row's type id, as text, is passed as the class code of the new budget category.
        const QString classCode = rows->valueAt(index.row(), rows->fieldIndex(TRTYPEID)).toString();
        TallicorGrid::runGuarded(
            [&] { key = ScheduleCategoryNames::create(*module, QStringLiteral("C1"), text, classCode); });
        return key;
    });
}

void ScheduleGrid::applyFormats()
{
    Dataset* rows = definitions();
    if (!rows)
        return;
    // The formats follow the rounding setting, and the viewport repaint below shows them at once.
    const int rounding = Settings::instance().roundAmounts;
    for (const QString& amount : AccountKinds::allAmountColumns()) {
        // Amount fields that the dataset lacks are skipped.
        if (!rows->hasField(amount))
            continue;
        FieldDef& def = rows->field(amount);
        def.displayFormat = NumberFormats::amountDisplay(rounding);
        def.editFormat = NumberFormats::amountEdit(rounding);
    }
    grid_->viewport()->update();
}

int ScheduleGrid::lastVisibleAmountColumn() const
{
    // Stays -1 when no amount column is visible, so no separator is drawn black.
    int last = -1;
    for (const QString& amount : AccountKinds::allAmountColumns()) {
        const int column = columnOf(amount);
        if (column >= 0 && !grid_->isColumnHidden(column))
            last = std::max(last, column);
    }
    return last;
}

bool ScheduleGrid::isRightAmountColumn(int column) const
{
    const QString field = grid_->fieldName(column);
    // Credit-side columns are recognised by the CREAA suffix and must also be amount columns.
    return field.endsWith(QLatin1String("CREAA")) && AccountKinds::isAmountColumn(field);
}
