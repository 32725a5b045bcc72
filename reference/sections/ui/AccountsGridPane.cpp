/*
 * Shows one account kind's grid under a caption. The pane binds to the data module's list of that
 * kind through SectionGridModel, titles and hides columns, puts a currency lookup on the currency
 * column and sums the calculated balance in the footer. Mouse moves over the viewport arm a
 * balance cell with a non-zero balance, and a click on an armed cell sends a drill-down request
 * for that account's slot to the register. Total changes, presses and clicks on an empty list are
 * reported through signals. Until bind has run, the methods that need the model or list return
 * early.
 */
#include "reference/sections/ui/AccountsGridPane.h"

#include "reference/AccountRecords.h"
#include "reference/sections/AccountDrillDown.h"
#include "reference/sections/AccountsSectionLists.h"
#include "reference/sections/ui/LookupDelegate.h"
#include "reference/sections/ui/SectionColors.h"
#include "reference/sections/ui/SectionGridModel.h"
#include "shell/NumberFormats.h"
#include "shell/Settings.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "store/DataModule.h"
#include "store/dataset/Dataset.h"
#include "store/db/DbError.h"

#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

const QString ACNAME = QStringLiteral("ACNAME");
const QString TRBAL = QStringLiteral("TRBAL");
const QString ACCURR = QStringLiteral("ACCURR");
const QString ACORDERINGRID = QStringLiteral("ACORDERINGRID");
const QString ACSYNCENABLED = QStringLiteral("ACSYNCENABLED");

// groupField(3) gives "ACGROUP3".
QString groupField(int group)
{
    return QStringLiteral("ACGROUP%1").arg(group);
}

bool isGroupField(const QString& field)
{
    // One prefix test matches ACGROUP1 through ACGROUP5.
    return field.startsWith(QLatin1String("ACGROUP"));
}

// These columns are always hidden. The group and mobile-client columns are decided by flags in
// applyColumns instead.
const QStringList& hiddenFields()
{
    static const QStringList fields = {QStringLiteral("ACID"), QStringLiteral("TYPEDESC"), QStringLiteral("ACENABLED"),
                                       ACORDERINGRID};
    return fields;
}

} // namespace

// The grid model is built from these fields. Code finds a column through columnOf, not by its
// position in this list.
const QStringList& AccountsGridPane::columnFields()
{
    static const QStringList fields = {
        QStringLiteral("ACID"),          ACNAME,
        QStringLiteral("TYPEDESC"),      TRBAL,
        QStringLiteral("ACBALANCE"),     QStringLiteral("ACBALANCEDATE"),
        ACCURR,                          QStringLiteral("ACENABLED"),
        ACORDERINGRID,                   groupField(1),
        groupField(2),                   groupField(3),
        groupField(4),                   groupField(5),
        QStringLiteral("ACSTATEMENT"),   ACSYNCENABLED};
    return fields;
}

AccountsGridPane::AccountsGridPane(AccountKind kind, const QString& gridName, const QString& caption, QWidget* parent)
    : QWidget(parent), kind_(kind)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    caption_ = new QLabel(caption, this);
    QFont bold = caption_->font();
    bold.setBold(true);
    caption_->setFont(bold);
    caption_->setWordWrap(true);
    layout->addWidget(caption_);

    grid_ = new TallicorGrid(this);
    grid_->setObjectName(gridName);
    grid_->setSharedKeyHandling(true);
    grid_->setAppendAllowed(true); // Down on the last account starts a new one after it
    grid_->setShowsSelectionSum(true);
    grid_->setFooterVisible(true);
    // Tracking on both the grid and its viewport delivers moves with no button pressed, and the
    // filter turns them into armAt calls.
    grid_->setMouseTracking(true);
    grid_->viewport()->setMouseTracking(true);
    grid_->viewport()->installEventFilter(this);
    grid_->horizontalHeader()->setSectionsMovable(false);
    grid_->horizontalHeader()->setStretchLastSection(true); // the columns fill the grid's width
    layout->addWidget(grid_, 1);

    // The item list is built anew on each use, so it follows the current currency list. Each key
    // is trimmed and stored back, so the value written into ACCURR has no padding. The shown text
    // is the code, two spaces, then the name.
    currencyDelegate_ = new LookupDelegate(
        [](const QModelIndex&) {
            // The code is the key; the list shows it beside the currency's name.
            Tdm* module = dm();
            QList<LookupDelegate::Item> items = LookupDelegate::itemsOf(
                module ? module->qCurrencyLookup() : nullptr, QStringLiteral("CUCODE"), QStringLiteral("CUDSC30"));
            for (LookupDelegate::Item& item : items) {
                const QString code = item.key.toString().trimmed();
                item.key = code;
                item.text = code + QStringLiteral("  ") + item.text;
            }
            return items;
        },
        this);
    currencyDelegate_->setVisibleRows(10);
    currencyDelegate_->setPopupWidth(200);

    connect(grid_, &TallicorGrid::mouseReleased, this, &AccountsGridPane::onMouseReleased);
    connect(grid_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // Runs guarded because AccountDrillDownRequest::forAccount throws DbError for a slot
        // outside 1..30.
        TallicorGrid::runGuarded([&] { clickCell(index); });
    });
}

Dataset* AccountsGridPane::list() const
{
    return bound_.data();
}

void AccountsGridPane::bind()
{
    Dataset* current = AccountsSectionLists::list(kind_);
    // Rebinding to the same list returns early, so the model and its connections are not set up
    // twice. A new list clears sized_, so its columns are sized once again.
    if (!current || current == bound_)
        return;
    bound_ = current;
    sized_ = false;
    SectionGridModel::showIn(grid_, model_, current, columnFields(), this, [this] { configureModel(); });
    // After a model reset the hidden columns, delegate and footer are applied again. Every change
    // to the rows or their values announces a possibly new total.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        applyColumns();
        emit totalChanged();
    });
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model_, signal, this, &AccountsGridPane::totalChanged);
    connect(model_, &QAbstractItemModel::dataChanged, this, &AccountsGridPane::totalChanged);
    applyColumns();
}

void AccountsGridPane::configureModel()
{
    SectionGridModel& m = *model_;
    const QString nameTitle = kind_ == AccountKind::Credit ? QStringLiteral("Credit Card Name")
                                                           : QStringLiteral("Account Name");
    m.setTitle(QStringLiteral("ACID"), QStringLiteral("ID"));
    m.setTitle(ACNAME, nameTitle);
    m.setHint(ACNAME, nameTitle);
    m.setTitle(TRBAL, QStringLiteral("Current Balance (Calculated)"));
    m.setTitle(QStringLiteral("ACBALANCE"), QStringLiteral("Opening Balance"));
    m.setTitle(QStringLiteral("ACBALANCEDATE"), QStringLiteral("Opening Balance Date"));
    m.setTitle(ACCURR, QStringLiteral("Currency"));
    m.setTitle(QStringLiteral("ACENABLED"), QStringLiteral("Visible"));
    m.setHint(QStringLiteral("ACENABLED"),
              QStringLiteral("Determines whether account is visible in Transactions screen. Uncheck this checkbox if "
                             "you want to hide the account on Transactions screen."));
    m.setTitle(ACORDERINGRID, QStringLiteral("Order"));
    m.setTitle(QStringLiteral("ACSTATEMENT"), QStringLiteral("Statement Import"));
    m.setTitle(ACSYNCENABLED, QStringLiteral("Mobile Client"));
    m.setHint(ACSYNCENABLED,
              QStringLiteral("Defines if account is synchronized with mobile client. Uncheck the checkbox for "
                             "accounts which you only want to see in Windows client."));
    for (const QString& field : {QStringLiteral("ACENABLED"), QStringLiteral("ACSTATEMENT"), ACSYNCENABLED})
        m.setCheckColumn(field);
    for (int group = 1; group <= 5; ++group) {
        m.setCheckColumn(groupField(group));
        m.setHint(groupField(group),
                  QStringLiteral("You can change Account Group names in menu File -> Options -> Accounts"));
    }
    // Group titles may have been set before the model existed; setGroupTitles stored them, and
    // they are applied here.
    setGroupTitles(groupTitles_);
    m.setBackground(TRBAL, silverCellColor());
}

int AccountsGridPane::columnOf(const QString& field) const
{
    return model_ ? model_->columnOf(field) : -1;
}

void AccountsGridPane::applyColumns()
{
    if (!model_ || model_->columnCount() == 0)
        return;
    for (const QString& field : columnFields()) {
        const int column = columnOf(field);
        if (column < 0)
            continue;
        bool hidden = hiddenFields().contains(field);
        // For group and mobile-client columns the flags decide, whatever hiddenFields holds.
        if (isGroupField(field))
            hidden = !groupColumnsVisible_;
        else if (field == ACSYNCENABLED)
            hidden = !mobileColumnVisible_;
        grid_->setColumnHidden(column, hidden);
    }
    if (const int currency = columnOf(ACCURR); currency >= 0)
        grid_->setItemDelegateForColumn(currency, currencyDelegate_);
    if (const int name = columnOf(ACNAME); name >= 0) {
        grid_->setFooterText(name, kind_ == AccountKind::Credit ? QStringLiteral("Total Credit Card Debt")
                                                                : QStringLiteral("Total"));
    }
    if (const int balance = columnOf(TRBAL); balance >= 0)
        grid_->setFooterSum(balance);
    if (footerColor_.isValid())
        grid_->setFooterColor(footerColor_);
    // The widths are set once per binding, each column at least 70 pixels and the name at least
    // 180. Later resets keep the user's widths.
    if (!sized_) {
        // The first time, every title can be read in full.
        QHeaderView* header = grid_->horizontalHeader();
        for (int column = 0; column < model_->columnCount(); ++column)
            grid_->setColumnWidth(column, std::max(header->sectionSizeHint(column), 70));
        if (const int name = columnOf(ACNAME); name >= 0)
            grid_->setColumnWidth(name, std::max(grid_->columnWidth(name), 180));
        sized_ = true;
    }
}

void AccountsGridPane::setGroupTitles(const QStringList& titles)
{
    groupTitles_ = titles;
    if (!model_)
        return;
    for (int group = 1; group <= 5; ++group) {
        // With fewer than five titles, such as three, groups 4 and 5 get "Account Groups|Group 4"
        // and "Account Groups|Group 5".
        const QString title = group <= titles.size() ? titles[group - 1]
                                                     : QStringLiteral("Account Groups|Group %1").arg(group);
        model_->setTitle(groupField(group), title);
    }
    // The header's size is recomputed for the new titles.
    grid_->horizontalHeader()->updateGeometry();
}

void AccountsGridPane::setGroupColumnsVisible(bool visible)
{
    groupColumnsVisible_ = visible;
    applyColumns();
}

void AccountsGridPane::setMobileColumnVisible(bool visible)
{
    mobileColumnVisible_ = visible;
    applyColumns();
}

void AccountsGridPane::setColors(const QColor& background, const QColor& footer)
{
    QPalette palette = grid_->palette();
    palette.setColor(QPalette::Base, background);
    grid_->setPalette(palette);
    // The footer colour is kept so that applyColumns sets it again after a model reset.
    footerColor_ = footer;
    grid_->setFooterColor(footer);
}

void AccountsGridPane::applyFormats()
{
    Dataset* accounts = list();
    if (!accounts)
        return;
    // Both amount fields take their display and edit formats from the roundAmounts setting. The
    // footer sum is then set again under the new formats.
    const int rounding = Settings::instance().roundAmounts;
    for (const QString& field : {TRBAL, QStringLiteral("ACBALANCE")}) {
        if (!accounts->hasField(field))
            continue;
        FieldDef& def = accounts->field(field);
        def.displayFormat = NumberFormats::amountDisplay(rounding);
        def.editFormat = NumberFormats::amountEdit(rounding);
    }
    if (const int balance = columnOf(TRBAL); balance >= 0)
        grid_->setFooterSum(balance);
    grid_->viewport()->update();
}

double AccountsGridPane::total() const
{
    const int balance = columnOf(TRBAL);
    // The total is read back from the footer text, for example "1,234.50" gives 1234.5. A grid
    // without a balance column gives 0.
    return balance < 0 ? 0.0 : AccountsSectionLists::totalFromFooter(grid_->footerText(balance));
}

bool AccountsGridPane::armAt(const QPoint& viewportPosition)
{
    bool& armed = AccountsSectionLists::balanceArmed();
    // Every move disarms first, so leaving a balance cell clears the flag and cursor. The flag is
    // shared, so the pane moved over last decides.
    armed = false;
    grid_->viewport()->unsetCursor();
    Dataset* accounts = list();
    Tdm* module = dm();
    if (!accounts || !module || !accounts->isActive() || accounts->isEmpty() || !model_)
        return false;
    const QModelIndex index = grid_->indexAt(viewportPosition);
    if (!index.isValid() || model_->fieldAt(index.column()) != TRBAL)
        return false;
    // Only an account with a non-zero balance leads to the register.
    if (!module->accounts().hasNonZeroBalance(kind_, index.row()))
        return false;
    grid_->viewport()->setCursor(Qt::PointingHandCursor);
    armed = true;
    return true;
}

bool AccountsGridPane::clickCell(const QModelIndex& index)
{
    Dataset* accounts = list();
    if (!AccountsSectionLists::balanceArmed() || !accounts || !model_ || !index.isValid())
        return false;
    // The click must land on the balance column of an armed, non-empty cell.
    if (model_->fieldAt(index.column()) != TRBAL || index.data(Qt::DisplayRole).toString().isEmpty())
        return false;
    // The slot comes from the clicked row's ACORDERINGRID, not from the current row. A slot of 7,
    // for example, selects that account's pair of amount columns.
    const int slot = accounts->valueAt(index.row(), accounts->fieldIndex(ACORDERINGRID)).toInt();
    return RegisterDrillDown::open(AccountDrillDownRequest::forAccount(kind_, slot));
}

void AccountsGridPane::onMouseReleased()
{
    Dataset* accounts = list();
    // Only a list that is open, not in edit and holding at most one row is looked at.
    if (!accounts || !accounts->isActive() || accounts->isEditing() || accounts->rowCount() > 1)
        return;
    // A single row with a name is a real account; no row, or a row with a blank name, counts as
    // empty.
    if (accounts->currentRow() >= 0 && !accounts->value(ACNAME).toString().isEmpty())
        return;
    emit emptyListClicked(this);
}

bool AccountsGridPane::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_->viewport()) {
        if (event->type() == QEvent::MouseMove)
            armAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        else if (event->type() == QEvent::MouseButtonPress)
            emit gridPressed(this);
    }
    // The event is always passed on, so the grid still handles the move or press itself.
    return QWidget::eventFilter(watched, event);
}
