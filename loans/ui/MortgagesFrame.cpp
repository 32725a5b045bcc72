/*
 * The loans section's window. A top strip holds the loan's name and type. Below it, a stacked page
 * shows either an empty-section notice or a splitter with the term grid above two panes, each with
 * a summary and a payment grid. Four data objects feed it: loans_ is the loan list, terms_ holds
 * the current loan's lines, and schedule1_ and schedule2_ are the two schedules built from those
 * lines. activate opens the list and calls showLoan, which opens terms and schedules, binds fresh
 * models and positions the schedules. After that, terms_ signals schedulesChanged to reload a
 * schedule. deactivate commits edits, saves the current loan and splitter position, detaches the
 * models and closes the data.
 */
#include "loans/ui/MortgagesFrame.h"

#include "loans/LoanPayment.h"
#include "loans/ui/LoanScheduleModel.h"
#include "loans/ui/LoanTermsModel.h"
#include "reference/sections/ui/LookupDelegate.h"
#include "shell/NumberFormats.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "shell/ui/ShellHost.h"
#include "shell/ui/framework/Messages.h"
#include "shell/ui/framework/SectionCommands.h"
#include "shell/ui/framework/WaitCursor.h"
#include "shell/ui/grid/GridDeletion.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "shell/ui/main/SectionBar.h"
#include "store/DataModule.h"
#include "store/dataset/Dataset.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString MTLNTYPE = QStringLiteral("MTLNTYPE");
const QString MTDATE = QStringLiteral("MTDATE");

// The settings store a colour with red in the low byte and blue in the third byte. For example,
// 0x0000FF gives pure red.
QColor fromSettingsColor(int bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// The grid parents the models created for it. A replaced model is deleted later so a pending event
// cannot reach a freed model, and passing nullptr just detaches the current one.
void replaceModel(TallicorGrid* grid, QAbstractItemModel* model)
{
    QAbstractItemModel* old = grid->model();
    grid->setModel(model);
    // Setting the same model again must not delete it.
    if (old && old != model)
        old->deleteLater();
}

// Yields nullptr when there is no shell host, window or section bar, and every caller checks for
// that.
SectionBar* sectionBar()
{
    ShellHost* host = ShellHost::instance();
    QWidget* window = host ? host->window() : nullptr;
    return window ? window->findChild<SectionBar*>() : nullptr;
}

} // namespace

// Builds the widgets once. No loan data is opened here; that waits for activate and showLoan.
TMortgagesFrame::TMortgagesFrame(QWidget* parent) : TChildFrame(FrameId, parent)
{
    setObjectName(QStringLiteral("MortgagesFrame"));
    // The actions must exist before their buttons are added and before the grid is given its
    // delete command.
    createActions();
    for (QAction* action : {aNewTerm_, aEditTerm_, aDeleteTerm_, aDeleteLoan_})
        addCommandButton(action);

    auto* nameLabel = new QLabel(tr("Name:"), topStrip());
    eName_ = new QLineEdit(topStrip());
    eName_->setObjectName(QStringLiteral("eName"));
    eName_->setMaxLength(LoanList::NameLength);
    eName_->setMinimumWidth(180);
    auto* typeLabel = new QLabel(tr("Loan Type:"), topStrip());
    cbLoanType_ = new QComboBox(topStrip());
    cbLoanType_->setObjectName(QStringLiteral("cbLoanType"));
    cbLoanType_->addItems({tr("Mortgage"), tr("Auto Loan"), tr("Student Loan"), tr("Other")});
    for (QWidget* w : {static_cast<QWidget*>(nameLabel), static_cast<QWidget*>(eName_),
                       static_cast<QWidget*>(typeLabel), static_cast<QWidget*>(cbLoanType_)})
        commandLayout()->addWidget(w);
    addCommandButton(aExportPdf_);
    addCommandButton(aExportXlsx_);
    addCommandButton(aPrint_);
    // Each write runs through runGuarded, as every data change in this frame does.
    connect(eName_, &QLineEdit::editingFinished, this, [this] { TallicorGrid::runGuarded([this] { storeName(); }); });
    // Combo indexes start at 0 and loan type codes at 1: "Mortgage" is index 0 and type 1, and
    // showLoan sets the index back with type - 1.
    connect(cbLoanType_, &QComboBox::activated, this,
            [this](int index) { TallicorGrid::runGuarded([this, index] { storeType(index + 1); }); });

    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(4, 4, 4, 4);
    pages_ = new QStackedWidget(body());
    // Page 0 of the stack is this notice, and page 1 is the splitter; showNoLoan and showLoan
    // switch between them by those indexes.
    auto* empty = new QLabel(tr("No loan yet. \"Add Loan\" in the Loans group of the section bar makes one."), pages_);
    empty->setObjectName(QStringLiteral("lNoLoan"));
    empty->setAlignment(Qt::AlignCenter);
    pages_->addWidget(empty);

    vertical_ = new QSplitter(Qt::Vertical, pages_);
    vertical_->setObjectName(QStringLiteral("spMortgages"));
    grTerms_ = new TallicorGrid(vertical_);
    grTerms_->setObjectName(QStringLiteral("grMortgageTerms"));
    grTerms_->setSharedKeyHandling(true);
    grTerms_->setDeleteCommand(aDeleteTerm_);
    grTerms_->setProtectedFields({MTLNTYPE, MTDATE});
    // Mouse presses arrive at the viewport and key presses at the grid, so both are filtered for
    // the click-to-add and Ctrl+Tab handling.
    grTerms_->installEventFilter(this);
    grTerms_->viewport()->installEventFilter(this);
    horizontal_ = new QSplitter(Qt::Horizontal, vertical_);
    horizontal_->addWidget(makeScenarioPane(1));
    horizontal_->addWidget(makeScenarioPane(2));
    vertical_->addWidget(grTerms_);
    vertical_->addWidget(horizontal_);
    // Height the window gains or loses goes to the schedule panes, not to the term grid.
    vertical_->setStretchFactor(1, 1);
    pages_->addWidget(vertical_);
    layout->addWidget(pages_, 1);

    // Signals that arrive while the frame is inactive are ignored, because the grids are unbound
    // then.
    connect(&terms_, &LoanTerms::schedulesChanged, this, [this](int scenario) {
        if (!active_)
            return;
        // Scenario 0 stands for both schedules.
        if (scenario == 0 || scenario == 1)
            reloadSchedule(1);
        if (scenario == 0 || scenario == 2)
            reloadSchedule(2);
    });
    // Notices from the terms go to the status bar.
    connect(&terms_, &LoanTerms::notice, this, &TMortgagesFrame::showNotice);
}

TMortgagesFrame::~TMortgagesFrame() = default;

// Each command is created with its object name, text, shortcut and standard icon.
void TMortgagesFrame::createActions()
{
    aNewTerm_ = MakeSectionCommand(this, QStringLiteral("aNewMortgageTerm"), tr("Add Loan Term/Extra Payment"),
                                   QKeySequence(Qt::CTRL | Qt::Key_N), 0, QStyle::SP_FileDialogNewFolder);
    aEditTerm_ = MakeSectionCommand(this, QStringLiteral("aEditMortgageTerm"), tr("Edit Loan Terms/Extra Payments"),
                                    QKeySequence(), 0, QStyle::SP_FileDialogDetailedView);
    aDeleteTerm_ = MakeSectionCommand(this, QStringLiteral("aDeleteMortgageTerm"), tr("Delete Loan Term/Extra Payment"),
                                      QKeySequence(Qt::CTRL | Qt::Key_D), 0, QStyle::SP_TrashIcon);
    aDeleteLoan_ = MakeSectionCommand(this, QStringLiteral("aDeleteMortgage"), tr("Delete Loan"), QKeySequence(), 0,
                                      QStyle::SP_DialogDiscardButton);
    aExportPdf_ = MakeSectionCommand(this, QStringLiteral("aMortgagePdf"), tr("Save Schedules as PDF"), QKeySequence(),
                                     0, QStyle::SP_DialogSaveButton);
    aExportXlsx_ = MakeSectionCommand(this, QStringLiteral("aMortgageXlsx"), tr("Export Schedules to Excel"),
                                      QKeySequence(), 0, QStyle::SP_FileDialogContentsView);
    aPrint_ = MakeSectionCommand(this, QStringLiteral("aMortgagePrint"), tr("Print Schedules..."),
                                 QKeySequence(Qt::CTRL | Qt::Key_P), 0, QStyle::SP_FileDialogListView);
    connect(aNewTerm_, &QAction::triggered, this, [this] { addTerm(); });
    connect(aEditTerm_, &QAction::triggered, this, [this] { editTerm(); });
    connect(aDeleteTerm_, &QAction::triggered, this, [this] { deleteTerms(); });
    connect(aDeleteLoan_, &QAction::triggered, this, [this] { deleteLoan(); });
    // The export and print commands run through runGuarded. The term commands guard their own
    // steps inside their handlers.
    connect(aExportPdf_, &QAction::triggered, this, [this] { TallicorGrid::runGuarded([this] { exportPdf(); }); });
    connect(aExportXlsx_, &QAction::triggered, this, [this] { TallicorGrid::runGuarded([this] { exportXlsx(); }); });
    connect(aPrint_, &QAction::triggered, this, [this] { TallicorGrid::runGuarded([this] { printSchedules(); }); });
}

// Builds one schedule pane and stores its grids at index scenario - 1. Scenario 1 is the schedule
// and scenario 2 the alternative.
QWidget* TMortgagesFrame::makeScenarioPane(int scenario)
{
    const int i = scenario - 1;
    auto* pane = new QWidget(this);
    pane->setObjectName(QStringLiteral("pnScenario%1").arg(scenario));
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout;
    auto* title = new QLabel(scenario == 1 ? tr("Schedule") : tr("Alternative Schedule"), pane);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setToolTip(scenario == 1 ? tr("The lines marked Active")
                                    : tr("Every line; a first term not marked Active takes the place of the active one"));
    auto* recalc = new QPushButton(tr("Recalculate"), pane);
    recalc->setObjectName(QStringLiteral("bRecalculate%1").arg(scenario));
    // The scenario number is also kept on the button as its "tag" property.
    recalc->setProperty("tag", scenario);
    connect(recalc, &QPushButton::clicked, this, [this, scenario] { recalculate(scenario); });
    head->addWidget(title);
    head->addStretch(1);
    head->addWidget(recalc);
    layout->addLayout(head);

    auto* summary = new TallicorGrid(pane);
    summary->setObjectName(QStringLiteral("grMSummary%1").arg(scenario));
    // Both grids of the pane are read-only: they show generated figures, so editing and pasting
    // are turned off.
    summary->setEditTriggers(QAbstractItemView::NoEditTriggers);
    summary->setPasteAllowed(false);
    summary->verticalHeader()->hide();
    layout->addWidget(summary);
    grSummary_[i] = summary;

    auto* payments = new TallicorGrid(pane);
    payments->setObjectName(QStringLiteral("grMPayments%1").arg(scenario));
    payments->setEditTriggers(QAbstractItemView::NoEditTriggers);
    payments->setPasteAllowed(false);
    // The footer carries the totals that bindGrids and reloadSchedule fill in.
    payments->setFooterVisible(true);
    payments->setShowsSelectionSum(true);
    // Filtered so that Ctrl+Tab can also move on from a payment grid.
    payments->installEventFilter(this);
    layout->addWidget(payments, 1);
    grPayments_[i] = payments;
    return pane;
}

// --- showing and leaving ----------------------------------------------------------------------

QList<LoanList::Item> TMortgagesFrame::openLoanList()
{
    // Without dm() or an open module, there is no list to give.
    Tdm* module = dm();
    if (!module || !module->isOpen())
        return {};
    // The list is opened on each call, even if the frame has not been activated.
    loans_.open(*module);
    Settings& settings = Settings::instance();
    // The loan saved as current is placed on if it still exists. Otherwise the last loan is, when
    // there is any.
    if (settings.currentMortgage == 0 || !loans_.locate(settings.currentMortgage)) {
        const int last = loans_.lastId();
        if (last != 0)
            loans_.locate(last);
    }
    return loans_.items();
}

void TMortgagesFrame::activate()
{
    TChildFrame::activate();
    // The term grid's record menus are bound to the three term actions.
    BindRecordListMenus({aNewTerm_, aEditTerm_, aDeleteTerm_, nullptr, nullptr, false});
    Tdm* module = dm();
    // If the data module is not open, active_ stays false and every command handler returns at
    // once.
    if (!module || !module->isOpen())
        return;
    active_ = true;
    // The list is opened only once per activation; deactivate leaves it open.
    TallicorGrid::runGuarded([&] {
        if (!loans_.isOpen())
            loans_.open(*module);
        // "Current Mortgage", else the last loan
        int id = Settings::instance().currentMortgage;
        // A saved id of 0 or one no longer found falls back to the last loan. If there is none
        // either, showLoan(0) shows the empty page.
        if (id == 0 || !loans_.locate(id))
            id = loans_.lastId();
        showLoan(id);
    });
    // The splitter sizes are applied after the loan's grids exist.
    applySettings();
}

void TMortgagesFrame::deactivate()
{
    TChildFrame::deactivate();
    // an open cell editor hands its value over before the lines go
    setFocus();
    TallicorGrid::runGuarded([this] {
        WaitCursor hourglass;
        // The lines are saved before the data behind them is closed; a failure inside is caught by
        // runGuarded, and deactivation carries on.
        terms_.finishEditing();
        // every saved line has regenerated both schedules already
        terms_.clearScheduleStale();
    });
    // 0 means no loan was shown, so the saved current loan is left as it was.
    if (loanId_ != 0)
        Settings::instance().currentMortgage = loanId_;
    active_ = false;
    // The models are detached first, and each old one is queued for deletion. The references below
    // would dangle otherwise.
    for (TallicorGrid* grid : {grTerms_, grPayments_[0], grPayments_[1], grSummary_[0], grSummary_[1]})
        replaceModel(grid, nullptr);
    paymentModels_ = {};
    summaryModels_ = {};
    terms_.close();
    schedule1_.close();
    schedule2_.close();
    // A collapsed top pane is not saved, so the term grid cannot come back at zero height.
    if (vertical_->sizes().size() == 2 && vertical_->sizes().first() > 0)
        Settings::instance().mortgagesSplitterPosition = vertical_->sizes().first();
}

void TMortgagesFrame::applySettings()
{
    // The term grid is at least 60 pixels high and the schedules at least 100. For example, a
    // saved 40 in a 500 pixel frame gives 60 and 440.
    const int height = std::max(60, Settings::instance().mortgagesSplitterPosition);
    vertical_->setSizes({height, std::max(100, vertical_->height() - height)});
    // the scenario panes share the width
    const int half = std::max(200, horizontal_->width() / 2);
    // For example, a 300 pixel wide splitter asks for 200 and 200.
    horizontal_->setSizes({half, half});
}

// Resets the frame to the empty page, with no loan id, closed data, unbound grids and every
// command and editor disabled.
void TMortgagesFrame::showNoLoan()
{
    loanId_ = 0;
    terms_.close();
    schedule1_.close();
    schedule2_.close();
    for (TallicorGrid* grid : {grTerms_, grPayments_[0], grPayments_[1], grSummary_[0], grSummary_[1]})
        replaceModel(grid, nullptr);
    eName_->clear();
    eName_->setEnabled(false);
    cbLoanType_->setEnabled(false);
    for (QAction* a : {aNewTerm_, aEditTerm_, aDeleteTerm_, aDeleteLoan_, aExportPdf_, aExportXlsx_, aPrint_})
        a->setEnabled(false);
    pages_->setCurrentIndex(0);
}

void TMortgagesFrame::showLoan(int loanId)
{
    Tdm* module = dm();
    // No data module, id 0 or an id not in the list all lead to the empty page.
    if (!module || loanId == 0 || !loans_.locate(loanId)) {
        showNoLoan();
        return;
    }
    const LoanList::Item loan = loans_.current();
    loanId_ = loan.id;
    // The shown loan becomes the saved current loan at once, not only when leaving.
    Settings::instance().currentMortgage = loan.id;
    eName_->setEnabled(true);
    cbLoanType_->setEnabled(true);
    for (QAction* a : {aNewTerm_, aEditTerm_, aDeleteTerm_, aDeleteLoan_, aExportPdf_, aExportXlsx_, aPrint_})
        a->setEnabled(true);
    eName_->setText(loan.name);
    // The combo's index is the loan type minus 1.
    cbLoanType_->setCurrentIndex(loan.type - 1);
    // The terms are opened with the loan's type, which decides the columns that applyColumns
    // shows.
    terms_.open(*module, loan.id, loan.type);
    schedule1_.open(*module, loan.id);
    schedule2_.open(*module, loan.id);
    const QDate today = QDate::currentDate();
    // The time remaining is recomputed against today each time a loan is shown.
    schedule1_.refreshTimeRemaining(today);
    schedule2_.refreshTimeRemaining(today);
    // bindGrids creates the models over the datasets just opened, so it must come after the opens.
    bindGrids();
    // applyColumns finds no model and does nothing if it runs before bindGrids.
    applyColumns();
    pages_->setCurrentIndex(1);
    // The schedules are positioned last, once both payment models are bound.
    positionSchedules();
}

void TMortgagesFrame::bindGrids()
{
    // Each new model is parented to its grid and replaces the one from the previous loan.
    auto* termsModel = new LoanTermsModel(terms_, grTerms_);
    replaceModel(grTerms_, termsModel);
    // the code columns choose from their names
    for (const QString& field : {MTLNTYPE, QStringLiteral("MTPF"), QStringLiteral("MTCOMPOUNDED")}) {
        // Each code column gets a lookup delegate that lists the names from
        // LoanTermsModel::choices for its field. Parented to the terms model, the delegate is
        // deleted with it.
        auto* delegate = new LookupDelegate(
            [field](const QModelIndex&) {
                QList<LookupDelegate::Item> items;
                for (const LoanTermsModel::Choice& c : LoanTermsModel::choices(field))
                    items.append({c.code, QString::fromUtf8(c.text)});
                return items;
            },
            termsModel);
        grTerms_->setItemDelegateForColumn(termsModel->columnOf(field), delegate);
    }
    // Moving to another line moves both schedules to the payment of that line's date.
    connect(terms_.dataset(), &RecordSet::currentRowChanged, this, [this] { positionSchedules(); });

    const Settings& settings = Settings::instance();
    // The current-month row uses the grid totals colour from the settings.
    const QColor highlight = fromSettingsColor(settings.gridTotalsColor);
    const QString amounts = NumberFormats::amountDisplay(settings.roundAmountsMortgage);
    for (int i = 0; i < 2; ++i) {
        LoanSchedule& schedule = i == 0 ? schedule1_ : schedule2_;
        // The payment models show only these five fields, in this order.
        auto* model = new LoanScheduleModel(schedule, grPayments_[i]);
        model->setHighlight(highlight);
        model->setColumns({QStringLiteral("MPPN"), QStringLiteral("MPDATE"), QStringLiteral("MPINTPAY"),
                           QStringLiteral("MPPRIPAY"), QStringLiteral("MPBALANCE")});
        replaceModel(grPayments_[i], model);
        paymentModels_[i] = model;
        // Only the alternative's summary is given schedule1_ to compare with, so the saving
        // appears on the right-hand pane.
        auto* summary = new LoanSummaryModel(schedule, i == 1 ? &schedule1_ : nullptr, grSummary_[i]);
        replaceModel(grSummary_[i], summary);
        summaryModels_[i] = summary;
        // The label column gets a fixed width, and the value column stretches to fill the rest.
        grSummary_[i]->setColumnWidth(0, 150);
        // room for the six lines of the alternative's summary, without a scroll bar
        const int line = grSummary_[i]->verticalHeader()->sectionSize(0) > 0 && summary->rowCount() > 0
                             ? grSummary_[i]->rowHeight(0)
                             : grSummary_[i]->verticalHeader()->defaultSectionSize();
        // For example, 20 pixel rows, a 24 pixel header and a 1 pixel frame give 6 × 20 + 24 + 2 +
        // 2 = 148 pixels.
        grSummary_[i]->setFixedHeight(6 * line + grSummary_[i]->horizontalHeader()->height() +
                                      2 * grSummary_[i]->frameWidth() + 2);
        grSummary_[i]->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
        // The footer labels the date column, sums interest and principal, and puts the total cost
        // under the balance column.
        grPayments_[i]->setFooterText(model->columnOf(QStringLiteral("MPDATE")), tr("Total Payments:"));
        grPayments_[i]->setFooterSum(model->columnOf(QStringLiteral("MPINTPAY")), amounts);
        grPayments_[i]->setFooterSum(model->columnOf(QStringLiteral("MPPRIPAY")), amounts);
        // The total cost is fixed text, not a sum of the column, so reloadSchedule has to rewrite
        // it after each refresh.
        const LoanSchedule::Totals totals = schedule.totals();
        grPayments_[i]->setFooterText(model->columnOf(QStringLiteral("MPBALANCE")),
                                      NumberFormats::format(totals.cost(), amounts));
    }
    // the alternative's columns take the schedule's widths
    for (int column = 0; column < paymentModels_[0]->columnCount(); ++column)
        grPayments_[1]->setColumnWidth(column, grPayments_[0]->columnWidth(column));
}

// Shows only the term fields used by the current loan type, in the order LoanTerms::shownFields
// lists them.
void TMortgagesFrame::applyColumns()
{
    auto* model = qobject_cast<DatasetModel*>(grTerms_->model());
    if (!model)
        return;
    // A column is hidden when its field is not in the list for the type.
    const QStringList shown = LoanTerms::shownFields(terms_.loanType());
    for (int column = 0; column < model->columnCount(); ++column)
        grTerms_->setColumnHidden(column, !shown.contains(model->fieldAt(column)));
    // shown in the table's order
    QHash<QString, int> positions;
    // positions maps each shown field to its place in that list, e.g. the first field to 0.
    for (int i = 0; i < shown.size(); ++i)
        positions.insert(shown[i], i);
    grTerms_->applyColumnOrder(positions);
    // The viewport is repainted so that hidden and moved columns show at once.
    grTerms_->viewport()->update();
}

// Rereads one schedule after its lines changed, then refreshes its summary and footer.
void TMortgagesFrame::reloadSchedule(int scenario)
{
    LoanSchedule& schedule = this->schedule(scenario);
    // A closed schedule, such as one after deactivate or showNoLoan, is skipped.
    if (!schedule.isOpen())
        return;
    schedule.refresh();
    const int i = scenario - 1;
    // Summary models are absent until bindGrids runs, so each is checked.
    if (summaryModels_[i])
        summaryModels_[i]->reload();
    // the alternative compares with the schedule: its saving follows either
    if (scenario == 1 && summaryModels_[1])
        summaryModels_[1]->reload();
    // The cost in the footer is fixed text and has to be rewritten from the new totals.
    if (paymentModels_[i]) {
        const QString amounts = NumberFormats::amountDisplay(Settings::instance().roundAmountsMortgage);
        grPayments_[i]->setFooterText(paymentModels_[i]->columnOf(QStringLiteral("MPBALANCE")),
                                      NumberFormats::format(schedule.totals().cost(), amounts));
    }
    // A paid-off schedule is left on its final payment.
    if (schedule.paidOff() && schedule.payments()->rowCount() > 0)
        schedule.payments()->last();
}

// Moves each open schedule to the payment of a date. The date is the current line's MTDATE, or
// today when that line is the first or the last or has no date.
void TMortgagesFrame::positionSchedules()
{
    if (!terms_.isOpen())
        return;
    Dataset* lines = terms_.dataset();
    const QDate today = QDate::currentDate();
    QDate at = today;
    const int row = lines->currentRow();
    // Only a line other than the first and the last moves the schedules by its own date.
    if (row > 0 && row < lines->rowCount() - 1 && !lines->isNull(MTDATE))
        at = lines->value(MTDATE).toDate();
    for (LoanSchedule* schedule : {&schedule1_, &schedule2_}) {
        if (!schedule->isOpen())
            continue;
        // A paid-off schedule always shows its last payment, whatever the date.
        if (schedule->paidOff()) {
            if (schedule->payments()->rowCount() > 0)
                schedule->payments()->last();
            continue;
        }
        // A negative result means no payment falls in that year and month, and the current payment
        // is kept.
        const int payment = schedule->rowForPeriod(at.year(), at.month(), today);
        if (payment >= 0)
            schedule->payments()->moveTo(payment);
    }
}

// --- commands ---------------------------------------------------------------------------------

void TMortgagesFrame::addTerm()
{
    // The command does nothing unless a loan is shown in an active frame.
    if (!active_ || !terms_.isOpen())
        return;
    TallicorGrid::runGuarded([&] {
        // The new line becomes the dataset's current row, and the cell cursor goes to its type
        // column so the line's kind is chosen first.
        terms_.addLine();
        grTerms_->setFocus();
        const int column = grTerms_->columnOfField(MTLNTYPE);
        grTerms_->setCurrentIndex(grTerms_->model()->index(terms_.dataset()->currentRow(), column));
    });
}

void TMortgagesFrame::editTerm()
{
    // There must be a line to edit.
    if (!active_ || !terms_.isOpen() || terms_.dataset()->isEmpty())
        return;
    // Only puts the current line into edit mode; the grid's editor does the typing.
    TallicorGrid::runGuarded([&] { terms_.dataset()->edit(); });
}

void TMortgagesFrame::deleteTerms()
{
    // ShiftSelectPending is cleared on every path out, so a pending shift selection never carries
    // over to the next command.
    ProcessState& marks = ProcessState::instance();
    if (!active_ || !terms_.isOpen() || terms_.dataset()->isEmpty()) {
        marks.ShiftSelectPending = false;
        return;
    }
    Dataset* lines = terms_.dataset();
    // a line still being typed in is only given up
    if (lines->state() == RecordSet::State::Insert) {
        // Cancelling the new line is the whole deletion; no confirmation is asked.
        lines->cancel();
        marks.ShiftSelectPending = false;
        return;
    }
    // The rows to delete are marked in the grid before the question is asked.
    SelectRowsToDelete(grTerms_, lines->currentRow(), marks.ShiftSelectPending);
    marks.ShiftSelectPending = false;
    // Declining leaves the lines untouched.
    if (!ConfirmDeletion(QLatin1String(DeleteQuestions::SelectedRecords)))
        return;
    const std::optional<QList<int>> rows = RowsOfSelection(*grTerms_, lines->currentRow());
    // An empty optional means the selection gives no rows to delete, and the user is asked to
    // select some.
    if (!rows) {
        ShowInformationMessage(QString::fromUtf8(SectionCommandTexts::SelectRowsToDelete));
        return;
    }
    TallicorGrid::runGuarded([&] {
        WaitCursor hourglass;
        // If the current edit cannot be saved, nothing is deleted.
        if (!terms_.finishEditing())
            return;
        terms_.deleteRows(*rows);
    });
    // The selection is cleared even when the delete was stopped.
    grTerms_->clearGridSelection();
}

void TMortgagesFrame::deleteLoan()
{
    // There must be an active frame with a loan shown.
    if (!active_ || loanId_ == 0)
        return;
    // Nothing changes unless the user confirms.
    if (!AskConfirmation(tr("Are you sure you want to delete this Loan? This action can't be undone.")))
        return;
    // The id is copied because showLoan changes loanId_ before the closure ends.
    const int gone = loanId_;
    TallicorGrid::runGuarded([&] {
        WaitCursor hourglass;
        // A pending edit is thrown away, not saved, since its loan is about to go.
        if (terms_.dataset() && terms_.dataset()->isEditing())
            terms_.dataset()->cancel();
        terms_.close();
        // deleteLoan returns the loan to show next, or 0 when none is left.
        const int next = loans_.deleteLoan(gone);
        // The section bar drops the loan's button and presses the next one, when there is a bar.
        if (SectionBar* bar = sectionBar()) {
            bar->removeLoan(gone);
            if (next != 0)
                bar->pressLoan(next);
        }
        Settings::instance().currentMortgage = next;
        // With next at 0, showLoan shows the empty page.
        showLoan(next);
    });
}

void TMortgagesFrame::recalculate(int scenario)
{
    // Without a shown loan in an active frame, there is nothing to recalculate.
    if (!active_ || !terms_.isOpen())
        return;
    TallicorGrid::runGuarded([&] {
        WaitCursor hourglass;
        // A value still in a cell editor is saved first, so it counts in the new schedule.
        if (!terms_.finishEditing())
            return;
        terms_.recalculate(scenario);
    });
}

void TMortgagesFrame::storeName()
{
    if (!active_ || loanId_ == 0)
        return;
    // The edited name is written to the loan list.
    loans_.rename(loanId_, eName_->text());
    // The field is refilled from the list so that it shows the name as stored.
    eName_->setText(loans_.current().name);
    // The section bar button takes the new name.
    updateSectionBarButton();
}

void TMortgagesFrame::storeType(int type)
{
    if (!active_ || loanId_ == 0)
        return;
    // The type is not changed while the current line cannot be saved.
    if (!terms_.finishEditing())
        return;
    loans_.setType(loanId_, type);
    // terms_ gets the new type before applyColumns, which asks terms_ for it.
    terms_.setLoanType(type);
    applyColumns();
    updateSectionBarButton();
    // the residual value and the property tax count by the loan's type
    terms_.recalculate(0);
}

void TMortgagesFrame::updateSectionBarButton()
{
    const LoanList::Item loan = loans_.current();
    if (SectionBar* bar = sectionBar())
        bar->updateLoan({loan.id, loan.name, loan.type});
}

// Moves to another loan from the section bar.
void TMortgagesFrame::selectLoan(int loanId)
{
    TallicorGrid::runGuarded([&] {
        // An unknown id or a closed list changes nothing.
        if (!loans_.isOpen() || !loans_.locate(loanId))
            return;
        // Shown already: the main window does not activate it again, so the loan changes here.
        if (active_ && loanId != loanId_) {
            // Taking focus closes an open cell editor, so its value reaches the dataset before
            // finishEditing.
            setFocus();
            if (!terms_.finishEditing())
                return;
            showLoan(loanId);
        }
    });
}

// Shows a loan just added from the section bar and readies its name for typing.
void TMortgagesFrame::loanAdded(int loanId)
{
    TallicorGrid::runGuarded([&] {
        // A loan already shown is not reopened.
        if (loanId_ != loanId)
            showLoan(loanId);
        // Both schedules recompute their time remaining from today.
        for (LoanSchedule* schedule : {&schedule1_, &schedule2_})
            schedule->refreshTimeRemaining(QDate::currentDate());
    });
    // Selecting the whole name lets the first keystroke replace it.
    eName_->setFocus();
    eName_->selectAll();
}

void TMortgagesFrame::showNotice(const QString& text)
{
    // Notices go to status bar section 2 when a shell host exists.
    if (ShellHost* host = ShellHost::instance())
        host->setStatusText(2, text);
}

// Ctrl+Tab moves focus through three grids in a fixed order: the terms, the schedule's payments
// and then the alternative's payments. The summary grids are left out.
void TMortgagesFrame::focusNextGrid()
{
    const std::array<TallicorGrid*, 3> order{grTerms_, grPayments_[0], grPayments_[1]};
    // With no focused grid, at stays -1, and (−1 + 1) % 3 = 0 gives the term grid.
    int at = -1;
    for (int i = 0; i < 3; ++i)
        if (order[i]->hasFocus())
            at = i;
    // From the last grid, (2 + 1) % 3 = 0 wraps back to the term grid.
    order[(at + 1) % 3]->setFocus(Qt::TabFocusReason);
}

bool TMortgagesFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The term grid counts whether the event reached the grid itself or its viewport.
    const bool termsGrid = watched == grTerms_ || watched == grTerms_->viewport();
    const bool paymentsGrid = watched == grPayments_[0] || watched == grPayments_[1];
    // Consuming the press keeps the grid from also handling the click.
    if (termsGrid && event->type() == QEvent::MouseButtonPress && terms_.isOpen() && terms_.dataset()->isEmpty()) {
        // a click on the empty grid starts the first line
        addTerm();
        return true;
    }
    if ((termsGrid || paymentsGrid) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only Ctrl alone counts; any other modifier held with Tab passes the key on.
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier) {
            focusNextGrid();
            return true;
        }
    }
    return TChildFrame::eventFilter(watched, event);
}
