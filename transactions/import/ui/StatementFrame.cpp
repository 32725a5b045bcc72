/*
 * The statement import screen: the user picks an account and a file, sets the reading options,
 * maps file columns to roles and reviews the proposed transactions beside the source lines before
 * importing. The controls' settings are saved per account through store_ and read back by
 * settingsFromControls. load builds a new StatementImport in run_, repopulate re-proposes on the
 * existing run, and showStatement hands run_ to the three models and refreshes the footer and the
 * smart panel. Model callbacks send edits back into run_ or the store. The flags settingControls_,
 * applyingLayout_ and linking_ stop changes made by code from causing saves or selection loops.
 */
#include "StatementFrame.h"

#include "ChoiceDelegate.h"
#include "StatementModels.h"
#include "StatementSourceLayout.h"
#include "reference/categories/CategoryEditor.h"
#include "shell/AppPaths.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "shell/ui/framework/Messages.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "shell/ui/main/MainForm.h"
#include "shell/ui/main/MainFormHooks.h"
#include "shell/ui/main/SectionCatalog.h"
#include "store/DataModule.h"
#include "store/db/DbError.h"
#include "transactions/import/ColumnRoles.h"
#include "transactions/register/RegisterRequest.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

const QString NoAccountMessage = QStringLiteral(
    "Please select account from the dropdown list. If account list is empty - create one from 'Setup' -> 'Accounts' screen.");
const QString NothingLoadedMessage = QStringLiteral(
    "Can't parse selected file. Or file is not found.\r\nUse CSV / Text / Tab delimited / Comma delimited / ASCII statement "
    "files. Try changing parameters in the top section of this screen.");
const QString NothingSelectedQuestion =
    QStringLiteral("No transactions are selected. Nothing will be imported!\r\nDo you want to continue anyway?");

// The optional empty choice has value 0 and stays first, because sorting starts after it. With
// names {3:"Rent", 1:"Food"} and withNone, the list is (0,""), (1,"Food"), (3,"Rent").
ChoiceDelegate::Choices choicesOf(const QHash<int, QString>& names, bool withNone)
{
    ChoiceDelegate::Choices choices;
    if (withNone)
        choices.emplace_back(0, QString());
    for (auto it = names.begin(); it != names.end(); ++it)
        choices.emplace_back(it.key(), it.value());
    std::sort(choices.begin() + (withNone ? 1 : 0), choices.end(),
              [](const auto& a, const auto& b) { return a.second.localeAwareCompare(b.second) < 0; });
    return choices;
}

// Through the data module's hooks: the program shows its message boxes there, tests record them.
void showError(const QString& text)
{
    if (Tdm* module = dm())
        module->hooks().error(text);
    else
        ShowErrorMessage(text);
}

void showInformation(const QString& text)
{
    if (Tdm* module = dm())
        module->hooks().information(text);
    else
        ShowInformationMessage(text);
}

} // namespace

// The settings-file path used for column widths is read once, here.
TStatementFrame::TStatementFrame(QWidget* parent)
    : TChildFrame(FrameId, parent), settingsFile_(AppPaths::instance().settingsFile)
{
    buildScreen();
}

TStatementFrame::~TStatementFrame() = default;

void TStatementFrame::buildScreen()
{
    auto* top = new QWidget(body());
    auto* grid = new QGridLayout(top);
    cbAccount_ = new QComboBox(top);
    cbAccount_->setObjectName(QStringLiteral("cbAccount"));
    feStatement_ = new QLineEdit(top);
    feStatement_->setObjectName(QStringLiteral("feStatement"));
    feStatement_->setMaxLength(255);
    auto* browse = new QToolButton(top);
    browse->setText(QStringLiteral("..."));
    chHeaders_ = new QCheckBox(QStringLiteral("First row contains column headers"), top);
    chRevertSourceSorting_ = new QCheckBox(QStringLiteral("Flip statement upside down"), top);
    chRevertTargetAmount_ = new QCheckBox(QStringLiteral("Reverse Amount column"), top);
    auto* delimiter = new QGroupBox(QStringLiteral("   Delimeter   "), top);
    auto* delimiterLayout = new QHBoxLayout(delimiter);
    rbComma_ = new QRadioButton(QStringLiteral("Comma Delimited"), delimiter);
    rbTab_ = new QRadioButton(QStringLiteral("Tab Delimited"), delimiter);
    rbComma_->setChecked(true);
    delimiterLayout->addWidget(rbComma_);
    delimiterLayout->addWidget(rbTab_);
    eShowFrom_ = new QLineEdit(top);
    eShowFrom_->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
    eAmountThreshold_ = new QLineEdit(top);
    eAmountThreshold_->setObjectName(QStringLiteral("eAmountThreshold"));
    eShowFrom_->setObjectName(QStringLiteral("eShowFrom"));
    cbDateFormat_ = new QComboBox(top);
    grMapping_ = new TallicorGrid(top);
    grMapping_->setObjectName(QStringLiteral("grMapping"));

    grid->addWidget(new QLabel(QStringLiteral("Account:"), top), 0, 0);
    grid->addWidget(cbAccount_, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Statement File:"), top), 1, 0);
    grid->addWidget(feStatement_, 1, 1);
    grid->addWidget(browse, 1, 2);
    grid->addWidget(chHeaders_, 2, 0, 1, 3);
    grid->addWidget(chRevertSourceSorting_, 3, 0, 1, 3);
    grid->addWidget(chRevertTargetAmount_, 4, 0, 1, 3);
    // The delimiter box spans rows 0–1 of column 3, and the mapping grid below takes rows 1–4 of
    // column 5.
    grid->addWidget(delimiter, 0, 3, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Hide transactions older than:"), top), 2, 3);
    grid->addWidget(eShowFrom_, 2, 4);
    grid->addWidget(new QLabel(QStringLiteral("Hide transactions smaller than:"), top), 3, 3);
    grid->addWidget(eAmountThreshold_, 3, 4);
    grid->addWidget(new QLabel(QStringLiteral("Statement Date Format:"), top), 4, 3);
    grid->addWidget(cbDateFormat_, 4, 4);
    grid->addWidget(new QLabel(QStringLiteral("Column Mapping:"), top), 0, 5);
    grid->addWidget(grMapping_, 1, 5, 4, 1);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(5, 2);
    grMapping_->setMinimumHeight(110);

    // The smart panel stays hidden until refreshSmartPanel finds a multi-column role in the run.
    pSmart_ = new QWidget(body());
    // The style selector matches the object name set on the next line, so the border applies only
    // to the panel and not to the labels inside it.
    pSmart_->setStyleSheet(QStringLiteral("QWidget#pSmart { border: 2px solid purple; }"));
    pSmart_->setObjectName(QStringLiteral("pSmart"));
    auto* smartLayout = new QHBoxLayout(pSmart_);
    smartLayout->addWidget(new QLabel(QStringLiteral("Multi-column mapping string:"), pSmart_));
    eSource_ = new QLabel(pSmart_);
    smartRule_ = new QLabel(pSmart_);
    smartLayout->addWidget(eSource_, 1);
    smartLayout->addWidget(smartRule_, 2);
    pSmart_->hide();

    splitter_ = new QSplitter(Qt::Horizontal, body());
    auto* left = new QWidget(splitter_);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(QStringLiteral("Statement text file (Source):"), left));
    grStatement_ = new TallicorGrid(left);
    grStatement_->setObjectName(QStringLiteral("grStatement"));
    leftLayout->addWidget(grStatement_);
    auto* right = new QWidget(splitter_);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(new QLabel(QStringLiteral("Transactions (Target):"), right));
    grImportTrans_ = new TallicorGrid(right);
    grImportTrans_->setObjectName(QStringLiteral("grImportTrans"));
    rightLayout->addWidget(grImportTrans_);
    footer_ = new QLabel(right);
    rightLayout->addWidget(footer_);
    splitter_->addWidget(left);
    splitter_->addWidget(right);
    splitter_->setStretchFactor(0, 2);
    splitter_->setStretchFactor(1, 3);

    // The warning label stays hidden until load finds warnings in the statement.
    warnings_ = new QLabel(body());
    warnings_->setWordWrap(true);
    warnings_->setStyleSheet(QStringLiteral("color: #a00000"));
    warnings_->hide();

    auto* layout = new QVBoxLayout(body());
    layout->addWidget(top);
    layout->addWidget(pSmart_);
    layout->addWidget(warnings_);
    layout->addWidget(splitter_, 1);

    chDelFile_ = new QCheckBox(QStringLiteral("Delete statement file after import"), this);
    bOK_ = new QPushButton(QStringLiteral("Import"), this);
    bCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    bottomLayout()->addWidget(chDelFile_);
    bottomLayout()->addStretch(1);
    bottomLayout()->addWidget(bOK_);
    bottomLayout()->addWidget(bCancel_);

    sourceModel_ = new StatementSourceModel(this);
    targetModel_ = new StatementTargetModel(this);
    mappingModel_ = new StatementMappingModel(this);
    grStatement_->setModel(sourceModel_);
    grImportTrans_->setModel(targetModel_);
    grMapping_->setModel(mappingModel_);
    grMapping_->horizontalHeader()->setStretchLastSection(true);
    grImportTrans_->horizontalHeader()->setStretchLastSection(true);
    // Both grids stay disabled until showStatement has a run to show.
    grStatement_->setEnabled(false);
    grImportTrans_->setEnabled(false);

    // Every row of the mapping grid offers the same pick list of role codes.
    grMapping_->setItemDelegateForColumn(1, new ChoiceDelegate(
                                                [](const QModelIndex&) {
                                                    ChoiceDelegate::Choices choices;
                                                    for (int code : ColumnRoles::pickListCodes())
                                                        choices.emplace_back(code, ColumnRoles::caption(code));
                                                    return choices;
                                                },
                                                grMapping_));
    // The choices for each target column are read from targetModel_ each time an editor opens, so
    // names created during the run appear. Type has no empty choice.
    for (auto column : {StatementTargetModel::Type, StatementTargetModel::Budget, StatementTargetModel::Place,
                        StatementTargetModel::Purpose}) {
        // a place or purpose may be typed: a name not in the list is created as the register does
        const bool typed = column == StatementTargetModel::Place || column == StatementTargetModel::Purpose;
        grImportTrans_->setItemDelegateForColumn(
            column, new ChoiceDelegate(
                        [this, column](const QModelIndex&) {
                            return choicesOf(targetModel_->names(column), column != StatementTargetModel::Type);
                        },
                        grImportTrans_, typed));
    }

    auto* deleteRule = new QAction(QStringLiteral("Delete Smart Mapping for Selected Line"), grStatement_);
    grStatement_->setContextMenuPolicy(Qt::ActionsContextMenu);
    grStatement_->addAction(deleteRule);
    connect(deleteRule, &QAction::triggered, this, &TStatementFrame::deleteSmartMapping);

    // The filter handles Ctrl+Tab and Space in the grids and tracks focus on the mapping grid.
    grStatement_->installEventFilter(this);
    grImportTrans_->installEventFilter(this);
    grMapping_->installEventFilter(this);
    targetModel_->onNewName = [this](const QString& titleType, const QString& name) { return newCategory(titleType, name); };
    targetModel_->onRefused = [](const QString& text) { showError(text); };
    // Widths are saved only when the user resizes: applyingLayout_ is raised while the frame sizes
    // columns itself, and a disabled grid, no account or no run also skip the save.
    connect(grStatement_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!applyingLayout_ && grStatement_->isEnabled() && account_.id != 0 && run_)
            saveSourceLayout();
    });
    connect(grMapping_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { highlightMappedColumn(); });
    // Ticking a source line changes what will be imported, so the target rows and the balance
    // footer are refreshed.
    sourceModel_->onTick = [this](int, bool) {
        targetModel_->refresh();
        updateFooter();
    };
    targetModel_->onCorrect = [this](int lineId, int type, int c1, int c2, int c3, const QString& comment) {
        learn(lineId, type, c1, c2, c3, comment);
    };
    // A new mapping is stored at once and the proposals are rebuilt. If the store fails, the old
    // proposals stay on screen.
    mappingModel_->onChange = [this](int column, int code) {
        if (!store_ || !run_)
            return;
        try {
            store_->setMapping(account_.id, column, code);
        } catch (const DbError& e) {
            showError(e.text());
            return;
        }
        repopulate();
    };

    // activated fires only when the user chooses an item, so the setCurrentIndex calls made by
    // code do not reselect the account.
    connect(cbAccount_, &QComboBox::activated, this, [this](int index) { selectAccount(cbAccount_->itemData(index).toInt()); });
    connect(browse, &QToolButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Statement File:"), feStatement_->text(),
                                                          QStringLiteral("Statements (*.csv *.txt *.tsv *.tab);;All files (*)"));
        if (!path.isEmpty())
            chooseFile(path);
    });
    connect(feStatement_, &QLineEdit::returnPressed, this, [this] { chooseFile(feStatement_->text()); });
    // Changing the delimiter goes through chooseFile, which saves the settings and reads the file
    // again.
    for (QRadioButton* button : {rbComma_, rbTab_})
        connect(button, &QRadioButton::clicked, this, [this] { chooseFile(feStatement_->text()); });
    // Headers and flip change how the file is read, so they need a full load. Reverse Amount only
    // changes the mapping, so repopulate is enough.
    for (QCheckBox* box : {chHeaders_, chRevertSourceSorting_})
        connect(box, &QCheckBox::clicked, this, [this] {
            saveSettings();
            load();
        });
    connect(chRevertTargetAmount_, &QCheckBox::clicked, this, [this] {
        saveSettings();
        repopulate();
    });
    connect(chDelFile_, &QCheckBox::clicked, this, [this] { saveSettings(); });
    // Text that is not a number, or is negative, leaves the stored threshold unchanged, but the
    // proposals are still rebuilt.
    connect(eAmountThreshold_, &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const double value = QLocale().toDouble(eAmountThreshold_->text(), &ok);
        if (ok && value >= 0)
            Settings::instance().statementAmountThreshold = value;
        repopulate();
    });
    connect(eShowFrom_, &QLineEdit::editingFinished, this, [this] {
        saveSettings();
        repopulate();
    });
    connect(cbDateFormat_, &QComboBox::activated, this, [this] {
        saveSettings();
        repopulate();
    });
    connect(bOK_, &QPushButton::clicked, this, [this] { importStatement(); });
    connect(bCancel_, &QPushButton::clicked, this, &TStatementFrame::cancel);
    // The grids follow each other line for line; linking_ keeps them from chasing each other.
    connect(grStatement_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { followSource(current.row()); });
    connect(grImportTrans_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { followTarget(current.row()); });
}

// The threshold is turned into cents with rounding, so 12.5 becomes 1250. The decimal separator
// comes from the current locale, with '.' when the locale gives none.
StatementImport::Options TStatementFrame::options() const
{
    StatementImport::Options o;
    const Settings& s = Settings::instance();
    o.thresholdCents = std::llround(s.statementAmountThreshold * 100.0);
    o.allowNewCategories = s.allowNewBudgetCategories;
    o.decimalSeparator = QLocale().decimalPoint().isEmpty() ? QLatin1Char('.') : QLocale().decimalPoint().at(0);
    return o;
}

void TStatementFrame::activate()
{
    TChildFrame::activate();
    HideSectionMenus();
    eAmountThreshold_->setText(QLocale().toString(Settings::instance().statementAmountThreshold));
    // The right pane's width as the user left it; the historic default (10) would all but hide
    // the proposals, so narrow values keep the frame's own split.
    const int rightWidth = Settings::instance().statementSplitterPosition;
    // The saved width is applied only when both panes keep at least MinimumPaneWidth. A splitter
    // 1000 wide with a saved 400 becomes 600 and 400.
    const int total = splitter_->width();
    if (rightWidth >= MinimumPaneWidth && total > rightWidth + MinimumPaneWidth)
        splitter_->setSizes({total - rightWidth, rightWidth});
    Tdm* module = dm();
    // Without an open database, only the layout and the threshold are restored.
    if (!module || !module->isOpen())
        return;
    // The store is created on the first showing with an open database and is then kept.
    if (!store_)
        store_ = std::make_unique<StatementImportStore>(module->database());
    ProcessState& marks = ProcessState::instance();
    // The list is short: read it at every showing, so accounts added or renamed meanwhile appear.
    reloadAccounts();
    // The stale mark is cleared even when there is no run to load.
    if (marks.StatementStale) {
        marks.StatementStale = false;
        if (run_)
            load();
    }
    if (cbAccount_->currentIndex() < 0 && !shownBefore_) {
        // The first showing of a run opens the statement the user was working on: the first
        // account whose stored statement file is still there.
        try {
            // The store's account order decides which account is opened when several have a
            // statement file that still exists.
            for (const ImportAccount& account : store_->accounts()) {
                const QString path = store_->loadSettings(account.id).path;
                if (!path.isEmpty() && QFileInfo(path).isFile()) {
                    selectAccount(account.id);
                    break;
                }
            }
        } catch (const DbError& e) {
            showError(e.text());
        }
    }
    shownBefore_ = true;
    if (cbAccount_->currentIndex() < 0)
        cbAccount_->setFocus();
}

// The pane width is kept only when the right pane is at least the minimum; the threshold follows
// the same rule as editingFinished.
void TStatementFrame::deactivate()
{
    const QList<int> sizes = splitter_->sizes();
    if (sizes.size() == 2 && sizes[1] >= MinimumPaneWidth)
        Settings::instance().statementSplitterPosition = sizes[1];
    bool ok = false;
    const double threshold = QLocale().toDouble(eAmountThreshold_->text(), &ok);
    if (ok && threshold >= 0)
        Settings::instance().statementAmountThreshold = threshold;
    ProcessState::instance().RecordDirty = false;
    ProcessState::instance().EditInProgress = false;
    TChildFrame::deactivate();
}

// Clearing the combo drops its selection, so the previous account is selected again. If that
// account is gone, the combo shows none while account_ keeps its id.
void TStatementFrame::reloadAccounts()
{
    const int selected = account_.id;
    cbAccount_->clear();
    cbDateFormat_->clear();
    try {
        for (const ImportAccount& account : store_->accounts())
            cbAccount_->addItem(account.name, account.id);
        for (const auto& [key, name] : store_->dateFormats())
            cbDateFormat_->addItem(name, key);
    } catch (const DbError& e) {
        showError(e.text());
    }
    cbAccount_->setCurrentIndex(cbAccount_->findData(selected));
}

// The current run and the models are torn down first, so a failed lookup or a store error leaves
// an empty screen.
void TStatementFrame::selectAccount(int accountId)
{
    if (!store_)
        return;
    grStatement_->setEnabled(false);
    grImportTrans_->setEnabled(false);
    run_.reset();
    sourceModel_->setImport(nullptr);
    targetModel_->setImport(nullptr);
    mappingModel_->setRows({}, {});
    try {
        const auto account = store_->accountById(accountId);
        // An unknown id leaves account_ as a default ImportAccount, and the early return below
        // skips loading.
        account_ = account.value_or(ImportAccount{});
        // When called from code, the combo is moved to match; when the user made the choice, it
        // already does.
        if (cbAccount_->currentData().toInt() != accountId)
            cbAccount_->setCurrentIndex(cbAccount_->findData(accountId));
        if (!account)
            return;
        ImportSettings settings = store_->loadSettings(account_.id);
        // Settings not yet stored are written at once, with their defaults.
        if (!settings.stored)
            store_->saveSettings(account_.id, settings);
        showSettings(settings);
        targetModel_->setAccountName(account_.name);
        // These are the four name lists that the target column editors offer.
        targetModel_->setNames(store_->names(QStringLiteral("TR")), store_->names(QStringLiteral("C1")),
                               store_->names(QStringLiteral("C2")), store_->names(QStringLiteral("C3")));
    } catch (const DbError& e) {
        showError(e.text());
        return;
    }
    // load runs outside the try because it catches its own store errors.
    load();
}

void TStatementFrame::showSettings(const ImportSettings& settings)
{
    // While this is raised, saveSettings does nothing, so filling the controls never writes back
    // over the account's settings.
    settingControls_ = true;
    feStatement_->setText(settings.path);
    chHeaders_->setChecked(settings.headers);
    chRevertSourceSorting_->setChecked(settings.flip);
    chRevertTargetAmount_->setChecked(settings.reverseAmount);
    chDelFile_->setChecked(settings.deleteFile);
    (settings.tab ? rbTab_ : rbComma_)->setChecked(true);
    eShowFrom_->setText(settings.lastDate.isValid() ? settings.lastDate.toString(Qt::ISODate) : QString());
    // A format name that is not in the list falls back to the first entry.
    const int format = cbDateFormat_->findText(settings.dateFormatName);
    cbDateFormat_->setCurrentIndex(format >= 0 ? format : 0);
    settingControls_ = false;
}

ImportSettings TStatementFrame::settingsFromControls() const
{
    ImportSettings settings;
    settings.path = feStatement_->text().trimmed();
    settings.headers = chHeaders_->isChecked();
    settings.flip = chRevertSourceSorting_->isChecked();
    settings.tab = rbTab_->isChecked();
    settings.reverseAmount = chRevertTargetAmount_->isChecked();
    settings.deleteFile = chDelFile_->isChecked();
    // Text that is not an ISO date gives an invalid date.
    settings.lastDate = QDate::fromString(eShowFrom_->text().trimmed(), Qt::ISODate);
    // With no date format selected, "MM/DD/YYYY" is stored by name.
    settings.dateFormatName = cbDateFormat_->currentIndex() >= 0 ? cbDateFormat_->currentText() : QStringLiteral("MM/DD/YYYY");
    return settings;
}

void TStatementFrame::saveSettings()
{
    if (settingControls_ || !store_ || account_.id == 0)
        return;
    try {
        store_->saveSettings(account_.id, settingsFromControls());
    } catch (const DbError& e) {
        showError(e.text());
    }
}

void TStatementFrame::chooseFile(const QString& path)
{
    if (account_.id == 0) {
        showInformation(NoAccountMessage);
        return;
    }
    // The path is saved even when the file is missing, so the next showing offers it again.
    feStatement_->setText(path);
    saveSettings();
    if (!QFileInfo::exists(path)) {
        showError(QStringLiteral("File not found."));
        return;
    }
    load();
}

void TStatementFrame::load()
{
    if (!store_ || account_.id == 0)
        return;
    const ImportSettings settings = settingsFromControls();
    // Each load builds a new run from the current controls and drops the old run's proposals.
    run_ = std::make_unique<StatementImport>(*store_, account_);
    sourceModel_->setImport(nullptr);
    targetModel_->setImport(nullptr);
    warnings_->hide();
    // With an empty path the run is dropped and the grids stay as they were; they are not cleared
    // here.
    if (settings.path.isEmpty()) {
        run_.reset();
        return;
    }
    bool loaded = false;
    try {
        loaded = run_->load(settings.path, settings, options());
    } catch (const DbError& e) {
        run_.reset();
        showError(e.text());
        return;
    }
    if (!loaded) {
        const QString error = run_->error();
        run_.reset();
        mappingModel_->setRows({}, {});
        showError(error);
        return;
    }
    // account_ is taken from the run after loading, replacing the copy the combo selection gave.
    account_ = run_->account();
    showStatement();
    // A new file starts from its contents; the account's saved layout when it fits the file.
    applyingLayout_ = true;
    grStatement_->resizeColumnsToContents();
    QString error;
    // Saved widths are restored only when the file has the same shape as last time. A restore
    // error is shown, but loading goes on.
    if (run_->sameShapeAsLast() && !settingsFile_.isEmpty()
        && !StatementSourceLayout::restore(*grStatement_, account_.id, settingsFile_, &error))
        showError(QStringLiteral("The column widths could not be read from %1: %2").arg(settingsFile_, error));
    applyingLayout_ = false;
    if (!run_->statement().warnings.isEmpty()) {
        // The warnings are joined by newlines, and each two-character "\n\r" pair becomes a space
        // so the text flows in the single label.
        warnings_->setText(run_->statement().warnings.join(QLatin1Char('\n')).replace(QLatin1String("\n\r"), QLatin1String(" ")));
        warnings_->show();
    }
}

void TStatementFrame::repopulate()
{
    if (!run_ || !store_)
        return;
    try {
        // The existing run is kept and only its proposals are rebuilt from the current controls.
        run_->repropose(settingsFromControls(), options());
    } catch (const DbError& e) {
        showError(e.text());
        return;
    }
    showStatement();
}

void TStatementFrame::showStatement()
{
    // the stored rows and the balance are read here, where a failure can be shown
    try {
        // A failure here is reported, and the grids are still shown.
        run_->recent();
        run_->balanceCents();
    } catch (const DbError& e) {
        showError(e.text());
    }
    // (re-populating keeps the source grid's widths: the grid re-applies them after the reset)
    applyingLayout_ = true;
    sourceModel_->setImport(run_.get());
    targetModel_->setImport(run_.get());
    // The current mapping row is saved before setRows resets the model, and put back if it is
    // still in range.
    const int mappingRow = grMapping_->currentIndex().row();
    mappingModel_->setRows(run_->statement().columnNames, run_->roles().codes(run_->statement().columnCount()));
    if (mappingRow >= 0 && mappingRow < mappingModel_->rowCount())
        grMapping_->setCurrentIndex(mappingModel_->index(mappingRow, 1));
    applyingLayout_ = false;
    grStatement_->setEnabled(true);
    grImportTrans_->setEnabled(true);
    grImportTrans_->resizeColumnsToContents();
    grImportTrans_->setColumnWidth(StatementTargetModel::UserMapping, 55);
    if (sourceModel_->rowCount() > 0)
        grStatement_->setCurrentIndex(sourceModel_->index(0, 0));
    highlightMappedColumn();
    updateFooter();
    refreshSmartPanel();
}

void TStatementFrame::updateFooter()
{
    if (!run_) {
        footer_->clear();
        return;
    }
    // The balance is in cents and its sign is shown separately: -12345 gives "Balance   - 123.45
    // (n to import)" in a locale that uses '.', and 0 gives just "Balance".
    const qint64 balance = run_->balanceWithProposals();
    const QString amount = QLocale().toString(static_cast<double>(balance < 0 ? -balance : balance) / 100.0, 'f', 2);
    footer_->setText(balance == 0 ? QStringLiteral("Balance")
                                  : QStringLiteral("Balance   %1 %2   (%3 to import)")
                                        .arg(balance > 0 ? QStringLiteral("+") : QStringLiteral("-"), amount)
                                        .arg(run_->proposedCount()));
}

QString TStatementFrame::balanceFooter() const
{
    return footer_->text();
}

QString TStatementFrame::smartText() const
{
    // The mapping text is returned only while the panel is shown; otherwise the result is empty.
    return pSmart_->isVisible() || !pSmart_->isHidden() ? eSource_->text() : QString();
}

void TStatementFrame::followSource(int row)
{
    if (!run_ || row < 0)
        return;
    // linking_ stops followTarget from moving the source selection back while the target row is
    // set.
    if (!linking_) {
        linking_ = true;
        grImportTrans_->setCurrentIndex(targetModel_->index(targetModel_->rowOfSourceRow(row), StatementTargetModel::Date));
        linking_ = false;
    }
    refreshSmartPanel();
}

void TStatementFrame::followTarget(int row)
{
    // a stored row has no statement line to go to
    const int sourceRow = targetModel_->sourceRowOf(row);
    // Stored rows give a negative source row, and a selection change caused by followSource is
    // ignored.
    if (linking_ || !run_ || sourceRow < 0)
        return;
    linking_ = true;
    // The source grid keeps its current column, and 0 is used when nothing is current.
    const int column = std::max(0, grStatement_->currentIndex().column());
    grStatement_->setCurrentIndex(sourceModel_->index(sourceRow, column));
    linking_ = false;
    refreshSmartPanel();
}

void TStatementFrame::saveSourceLayout()
{
    if (settingsFile_.isEmpty() || account_.id == 0 || !run_)
        return;
    QString error;
    if (!StatementSourceLayout::save(*grStatement_, account_.id, settingsFile_, &error))
        showError(QStringLiteral("The column widths could not be saved to %1: %2").arg(settingsFile_, error));
}

void TStatementFrame::highlightMappedColumn()
{
    const QWidget* focus = QApplication::focusWidget();
    const bool mappingFocused = focus && (focus == grMapping_ || grMapping_->isAncestorOf(focus));
    const int row = grMapping_->currentIndex().row();
    // Mapping row k is statement column k+1, because columns are 1-based and 0 turns the highlight
    // off. The highlight shows only while the mapping grid or its editor has focus.
    sourceModel_->setHighlightedColumn(run_ && mappingFocused && row >= 0 ? row + 1 : 0);
}

// This returns the new category's id, or 0 when there is no module or store or the store fails. On
// success the name lists are read again so the new name shows up in the editors.
int TStatementFrame::newCategory(const QString& titleType, const QString& name)
{
    Tdm* module = dm();
    if (!module || !store_)
        return 0;
    try {
        const int id = CategoryEditor::of(*module).addCategoryFromGrid(titleType, name,
                                                                        QLatin1String(CategoryEditor::GridClass));
        targetModel_->setNames(store_->names(QStringLiteral("TR")), store_->names(QStringLiteral("C1")),
                               store_->names(QStringLiteral("C2")), store_->names(QStringLiteral("C3")));
        return id;
    } catch (const DbError& e) {
        showError(e.text());
        return 0;
    }
}

void TStatementFrame::handOverToRegister()
{
    // The register opens on everything: a drill-down asked for earlier and its column filters
    // step aside (an empty request drops them when the register opens), and its opening brings
    // the balances up from the first imported row.
    RegisterRequest& request = RegisterRequest::instance();
    request.clear();
    request.pending = true;
    // Without a main form the request stays pending and no section is opened.
    if (TMainForm* main = TMainForm::instance())
        main->showSection(FrameId::Transactions);
}

void TStatementFrame::refreshSmartPanel()
{
    if (!run_ || !run_->roles().hasMultiColumn()) {
        pSmart_->hide();
        return;
    }
    pSmart_->show();
    const int row = grStatement_->currentIndex().row();
    // The source row index is used directly as the proposal index, so source row n stands for
    // proposal n.
    if (row < 0 || row >= static_cast<int>(run_->proposals().size())) {
        eSource_->clear();
        smartRule_->clear();
        return;
    }
    const ImportProposal& p = run_->proposals()[row];
    eSource_->setText(p.smartSource);
    const int targetRow = targetModel_->rowOfSourceRow(row);
    // The rule text repeats the Type and Budget cells of the matching target row.
    smartRule_->setText(p.ruleApplied ? QStringLiteral("Smart Mapping: %1 %2")
                                            .arg(targetModel_->index(targetRow, StatementTargetModel::Type).data().toString(),
                                                 targetModel_->index(targetRow, StatementTargetModel::Budget).data().toString())
                                      : QString());
}

void TStatementFrame::learn(int lineId, int type, int c1, int c2, int c3, const QString& comment)
{
    if (!run_)
        return;
    try {
        // The models are refreshed even when storing the correction fails.
        run_->correct(lineId, type, c1, c2, c3, comment);
    } catch (const DbError& e) {
        showError(e.text());
    }
    targetModel_->refresh();
    updateFooter();
    refreshSmartPanel();
}

void TStatementFrame::deleteSmartMapping()
{
    const int row = grStatement_->currentIndex().row();
    if (!run_ || row < 0 || row >= static_cast<int>(run_->proposals().size()))
        return;
    try {
        // The rule of the current line's proposal is forgotten, and its row is refreshed.
        run_->forgetRule(run_->proposals()[row].lineId);
    } catch (const DbError& e) {
        showError(e.text());
    }
    targetModel_->refresh();
    refreshSmartPanel();
}

bool TStatementFrame::importStatement()
{
    if (!run_) {
        showInformation(NothingLoadedMessage);
        return false;
    }
    // When nothing is proposed, the import goes ahead only if the user confirms.
    if (run_->proposedCount() <= 0 && !AskConfirmation(NothingSelectedQuestion))
        return false;
    // The column widths are saved before cancel disables the grid and drops the run.
    saveSourceLayout();
    ImportOutcome outcome;
    QString deleteNote;
    try {
        outcome = run_->import(Settings::instance().allowNewBudgetCategories, chDelFile_->isChecked(), &deleteNote);
    } catch (const DbError& e) {
        // Nothing was stored; the proposals stay for another try.
        showError(e.text());
        return false;
    }
    ProcessState& marks = ProcessState::instance();
    // After a successful import, these screens are marked stale so they recompute when shown next.
    marks.BalanceSheetStale = marks.NetWorthStale = marks.DashByMonthStale = marks.DashByYearStale = true;
    marks.ActualRecalcPending = true;
    QStringList notes = outcome.notes;
    if (!deleteNote.isEmpty())
        notes.append(deleteNote);
    if (!notes.isEmpty())
        showInformation(notes.join(QLatin1Char('\n')));
    // cancel clears the screen before the register is opened, and true tells the caller the import
    // ran.
    cancel();
    handOverToRegister();
    return true;
}

// Everything is reset, including the account selection. showSettings with defaults runs under its
// guard, so nothing is saved over the account.
void TStatementFrame::cancel()
{
    grStatement_->setEnabled(false);
    grImportTrans_->setEnabled(false);
    sourceModel_->setImport(nullptr);
    targetModel_->setImport(nullptr);
    mappingModel_->setRows({}, {});
    run_.reset();
    account_ = ImportAccount{};
    cbAccount_->setCurrentIndex(-1);
    showSettings(ImportSettings{});
    footer_->clear();
    pSmart_->hide();
    warnings_->hide();
    ProcessState::instance().EditInProgress = false;
}

bool TStatementFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Focus changes on the mapping grid update the highlight but are passed on, not consumed.
    if (watched == grMapping_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        highlightMappedColumn();
    if (event->type() != QEvent::KeyPress || (watched != grStatement_ && watched != grImportTrans_))
        return TChildFrame::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Ctrl+Tab moves focus between the two grids and is consumed.
    if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier) {
        (watched == grStatement_ ? grImportTrans_ : grStatement_)->setFocus(Qt::TabFocusReason);
        return true;
    }
    // (while a cell editor is open its keys go to the editor, not to the grid)
    if (watched == grStatement_ && key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
        const QModelIndex current = grStatement_->currentIndex();
        if (!current.isValid())
            return true;
        const QModelIndex mark = grStatement_->model()->index(current.row(), 0);
        // Space toggles the tick in column 0 of the current row through the model, which calls
        // onTick in turn.
        const bool ticked = mark.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        grStatement_->model()->setData(mark, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        return true;
    }
    return TChildFrame::eventFilter(watched, event);
}
