/*
 * Builds the Options dialog as tabs of named controls, fills them from OptionsRules and hands the
 * edits back. The constructor builds every page, then load() sets the controls, then
 * connectHandlers() wires them. control<T>() finds controls again by object name, so the names
 * given at build time tie building, loading, collecting and handlers together. Some checks push
 * each change into the rules at once and re-evaluate the dependent dashboard boxes. The rest are
 * read by collect() only when OK is pressed, after which done() lets the rules decide whether the
 * dialog may close.
 */
#include "shell/ui/options/OptionsForm.h"

#include "shell/ui/framework/Messages.h"
#include "store/dataset/DatasetModel.h"
#include "store/dataset/RecordSet.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The item index is the stored rounding value: load() selects by index and the handlers store the
// index. The ratio list has no "Don't Round", so index 0 there means whole numbers, while index 0
// of the amount list means no rounding.
const QStringList kAmountItems = {QStringLiteral("Don't Round"), QStringLiteral("Round to whole number"),
                                  QStringLiteral("Round to 5"), QStringLiteral("Round to 10")};
const QStringList kRatioItems = {QStringLiteral("Round to whole number"), QStringLiteral("Round to 5"),
                                 QStringLiteral("Round to 10")};

// Windows colour values are 0x00BBGGRR.
QColor toColor(int bgr)
{
    // The top byte is ignored. Example: 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

int toBgr(const QColor& color)
{
    // The inverse of toColor: the alpha channel is dropped and the top byte is always zero.
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

// The group grid's one column, under its own title.
class GroupNamesModel : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Only the horizontal display-role header is replaced; every other header request and all
        // data pass through to the source model unchanged.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return QStringLiteral("Account Group Name");
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};

QVBoxLayout* layoutOf(QWidget* page)
{
    // Precondition: the page came from addPage(), whose layout is a QVBoxLayout.
    return static_cast<QVBoxLayout*>(page->layout());
}

} // namespace

TOptionsForm::TOptionsForm(OptionsRules& rules, OptionsLists lists, QWidget* parent)
    : TDialogForm(parent), rules_(rules), lists_(std::move(lists))
{
    setObjectName(QStringLiteral("OptionsForm"));
    setWindowTitle(QStringLiteral("Options"));
    // The build order below is the tab order, and done() switches to verdict.page by tab index, so
    // inserting a page shifts those indexes. load() runs after every page exists because it looks
    // controls up by name. connectHandlers() runs last so that load()'s setChecked and
    // setCurrentIndex calls reach no handler.
    pcColumns_ = new QTabWidget(this);
    pcColumns_->setObjectName(QStringLiteral("pcColumns"));
    contentLayout()->addWidget(pcColumns_);
    buildAccounts();
    buildTransactions();
    buildInvestments();
    buildForecasting();
    buildColumns();
    buildColors();
    buildDatabase();
    buildMobileSync();
    buildDropbox();
    buildDashboards();
    buildLoans();
    buildNotes();
    buildVault();
    buildConfirmations();
    buildAdvanced();
    load();
    connectHandlers();
    resize(780, 480);
}

TOptionsForm::~TOptionsForm() = default;

// ---- building

QWidget* TOptionsForm::addPage(const QString& caption)
{
    auto* page = new QWidget(pcColumns_);
    auto* layout = new QVBoxLayout(page);
    // Controls stack at the top of the page instead of spreading over its height.
    layout->setAlignment(Qt::AlignTop);
    pcColumns_->addTab(page, caption);
    return page;
}

QCheckBox* TOptionsForm::addCheck(QWidget* page, const char* name, const QString& caption, const QString& hint)
{
    auto* box = new QCheckBox(caption, page);
    box->setObjectName(QLatin1String(name));
    if (!hint.isEmpty())
        box->setToolTip(hint);
    // The parent must already have a layout; group boxes get theirs through setLayout() before any
    // check is added to them.
    page->layout()->addWidget(box);
    return box;
}

QComboBox* TOptionsForm::addChoice(QWidget* page, const char* name, const QString& caption, const QStringList& items)
{
    // The label and combo share a row widget, so a caller can hide both through the combo's
    // parentWidget(), as buildLoans() does.
    auto* row = new QWidget(page);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(caption, row);
    auto* box = new QComboBox(row);
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    label->setBuddy(box);
    layout->addWidget(label);
    layout->addWidget(box, 1);
    page->layout()->addWidget(row);
    return box;
}

void TOptionsForm::buildAccounts()
{
    QWidget* page = addPage(QStringLiteral("Accounts"));
    QComboBox* currency = addChoice(page, "cbDefaultCurrency", QStringLiteral("Default Currency"), {});
    // Without a currencies callable the combo stays empty; load() then selects index -1 and
    // collect() stores an empty string.
    if (lists_.currencies) {
        for (const auto& [code, name] : lists_.currencies())
            currency->addItem(name.isEmpty() ? code : code + QStringLiteral(" - ") + name, code);
    }
    addCheck(page, "chShowCreditCards", QStringLiteral("Credit Cards"),
             QStringLiteral("Show Credit Cards separately from other accounts"));
    addCheck(page, "chMultiCurrency", QStringLiteral("Use Multi-Currency"))->setVisible(false);
    addCheck(page, "chUseCurrExch", QStringLiteral("Use Currency Exchange"))->setVisible(false);

    auto* group = new QGroupBox(QStringLiteral("Account Groups"), page);
    auto* inner = new QVBoxLayout(group);
    auto* box = new QCheckBox(QStringLiteral("Account Groups"), group);
    box->setObjectName(QStringLiteral("chAccountGroups"));
    box->setToolTip(QStringLiteral("Show Account Groups"));
    inner->addWidget(box);
    grAccountGroups_ = new QTableView(group);
    grAccountGroups_->setObjectName(QStringLiteral("grAccountGroups"));
    grAccountGroups_->verticalHeader()->hide();
    grAccountGroups_->horizontalHeader()->setStretchLastSection(true);
    // The grid gets a model only when the accountGroups callable exists and returns a record set;
    // otherwise it stays an empty view.
    if (RecordSet* groups = lists_.accountGroups ? lists_.accountGroups() : nullptr) {
        auto* model = new DatasetModel(groups, grAccountGroups_);
        // The model exposes a single field, and the proxy above it supplies the column title.
        model->setColumns({QStringLiteral("TIDSC30")});
        model->errorHandler = [](std::exception_ptr error) { ShowEscapedError(error); };
        auto* titled = new GroupNamesModel(grAccountGroups_);
        titled->setSourceModel(model);
        grAccountGroups_->setModel(titled);
    }
    inner->addWidget(grAccountGroups_);
    page->layout()->addWidget(group);
}

void TOptionsForm::buildTransactions()
{
    QWidget* page = addPage(QStringLiteral("Transactions"));
    auto* types = new QGroupBox(QStringLiteral("Additional Transaction Types"), page);
    types->setLayout(new QVBoxLayout);
    addCheck(types, "chReimbursements", QStringLiteral("Enable Reimbursements"));
    page->layout()->addWidget(types);
    addCheck(page, "chAllowNewBudgets", QStringLiteral("Allow new Budget Categories during transaction entry"));
    auto* rounding = new QGroupBox(QStringLiteral("Rounding"), page);
    rounding->setLayout(new QVBoxLayout);
    addChoice(rounding, "cbRoundAmounts", QStringLiteral("Round Amounts:"), kAmountItems);
    addChoice(rounding, "cbRoundRatios", QStringLiteral("Round Ratios:"), kRatioItems);
    page->layout()->addWidget(rounding);
    addCheck(page, "chImbalancedTransfers", QStringLiteral("Highlight Imbalanced Transfers"));
}

void TOptionsForm::buildInvestments()
{
    QWidget* page = addPage(QStringLiteral("Investments"));
    addCheck(page, "chInvestments", QStringLiteral("Investment Accounts"), QStringLiteral("Show Investments"));
    addCheck(page, "chFutureIncome", QStringLiteral("Enable Investment Transactions"));
    addCheck(page, "chSavingsBudget", QStringLiteral("Enable Savings Transactions"));
    addCheck(page, "chShowBSInvestments", QStringLiteral("Show Investment Transactions on Dashboards"));
    addCheck(page, "chShowBSPlannedSavings", QStringLiteral("Show Savings Transactions on Dashboards"));
    addCheck(page, "chShowBSInvestmentAccounts", QStringLiteral("Show Investment Accounts on Dashboards"));
}

void TOptionsForm::buildForecasting()
{
    QWidget* page = addPage(QStringLiteral("Forecasting"));
    addCheck(page, "chShowScheduledTransactions", QStringLiteral("Enable Forecasting / Scheduled Transactions"));
    auto* row = new QWidget(page);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* days = new QSpinBox(row);
    days->setObjectName(QStringLiteral("eRecurringHorizonDays"));
    days->setRange(0, 36500);
    days->setSingleStep(1);
    auto* label = new QLabel(QStringLiteral("Forecast Horizon  (Days):"), row);
    label->setBuddy(days);
    layout->addWidget(label);
    layout->addWidget(days);
    layout->addStretch();
    page->layout()->addWidget(row);
}

void TOptionsForm::buildColumns()
{
    QWidget* page = addPage(QStringLiteral("Colums"));
    auto* group = new QGroupBox(QStringLiteral("Transaction Custom Columns"), page);
    auto* form = new QFormLayout(group);
    // Names carry the column number 1 to 3, and load() and collect() rebuild the same names in
    // their loops, so all three must change together.
    for (int n = 1; n <= 3; ++n) {
        auto* box = new QCheckBox(QStringLiteral("Show Custom Column %1").arg(n), group);
        box->setObjectName(QStringLiteral("chTRCustom%1").arg(n));
        auto* name = new QLineEdit(group);
        name->setObjectName(QStringLiteral("eTRCustomName%1").arg(n));
        name->setMaxLength(30);
        form->addRow(box);
        form->addRow(QStringLiteral("Custom Column Name:"), name);
    }
    page->layout()->addWidget(group);
}

void TOptionsForm::buildColors()
{
    QWidget* page = addPage(QStringLiteral("Colors"));
    auto* form = new QFormLayout;
    const std::pair<const char*, const char*> swatches[] = {
        {"clrBackground", "Background Color:"},
        {"clrIncome", "Income / Grid Totals Color:"},
        {"clrExpense", "Expenses / Credit Cards Color:"},
        {"clrSavings", "Savings Cell Color:"},
    };
    // The swatches are plain buttons coloured by a style sheet in paintSwatch(); their names tie
    // them to load(), pickColor() and the restore handler.
    for (const auto& [name, caption] : swatches) {
        auto* swatch = new QPushButton(page);
        swatch->setObjectName(QLatin1String(name));
        swatch->setFixedSize(80, 22);
        form->addRow(QString::fromLatin1(caption), swatch);
    }
    layoutOf(page)->addLayout(form);
    auto* restore = new QPushButton(QStringLiteral("Restore Default Colors"), page);
    restore->setObjectName(QStringLiteral("bRestoreDefaults"));
    layoutOf(page)->addWidget(restore, 0, Qt::AlignLeft);
}

void TOptionsForm::buildDatabase()
{
    QWidget* page = addPage(QStringLiteral("Database"));
    auto* folderRow = new QFormLayout;
    auto* folder = new QLineEdit(page);
    folder->setObjectName(QStringLiteral("eDatabase"));
    folder->setReadOnly(true);
    folderRow->addRow(QStringLiteral("Database folder:"), folder);
    layoutOf(page)->addLayout(folderRow);
    addCheck(page, "chUseEncryption", QStringLiteral("Password protection"));

    // Each group is stored at the index of its KeyGroup value, and the lines below address
    // keyGroups_[0] to [3] directly. The groups must therefore be created in the order
    // Explanation, NewPassword, PasswordKnown, VaultPassword, and showKeyGroup() relies on the
    // same indexes.
    const auto keyGroup = [&](KeyGroup which) {
        auto* group = new QGroupBox(QStringLiteral("Key"), page);
        group->setObjectName(QStringLiteral("gbKey%1").arg(int(which)));
        keyGroups_[int(which)] = group;
        page->layout()->addWidget(group);
        return group;
    };
    const auto text = [](QWidget* parent, const QString& body) {
        // Carriage returns are stripped, so a CR LF text breaks lines only at its line feeds.
        auto* label = new QLabel(QString(body).remove(u'\r'), parent);
        label->setWordWrap(true);
        return label;
    };

    auto* explanation = new QVBoxLayout(keyGroup(KeyGroup::Explanation));
    explanation->addWidget(text(keyGroups_[0], KeyGroups::explanation()));

    auto* fresh = new QFormLayout(keyGroup(KeyGroup::NewPassword));
    for (const auto& [name, caption] : {std::pair{"ePassword", "Password:"}, std::pair{"ePassword1", "Confirm Password:"}}) {
        auto* edit = new QLineEdit(keyGroups_[1]);
        edit->setObjectName(QLatin1String(name));
        edit->setEchoMode(QLineEdit::Password);
        fresh->addRow(QString::fromLatin1(caption), edit);
    }

    auto* known = new QVBoxLayout(keyGroup(KeyGroup::PasswordKnown));
    known->addWidget(text(keyGroups_[2], KeyGroups::passwordKnownText()));
    // Kept in a field because showKeyGroup() shows or hides this one line separately from its
    // group.
    alreadyTyped_ = text(keyGroups_[2], KeyGroups::alreadyTypedText());
    known->addWidget(alreadyTyped_);
    // The href is a placeholder: the click arrives as linkActivated and is handled in
    // connectHandlers().
    auto* change = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(KeyGroups::changeLink()), keyGroups_[2]);
    change->setObjectName(QStringLiteral("lChangePassword"));
    known->addWidget(change);

    auto* existing = new QVBoxLayout(keyGroup(KeyGroup::VaultPassword));
    auto* vaultRow = new QFormLayout;
    auto* vaultEdit = new QLineEdit(keyGroups_[3]);
    vaultEdit->setObjectName(QStringLiteral("ePasswordExisting"));
    vaultEdit->setEchoMode(QLineEdit::Password);
    vaultRow->addRow(QStringLiteral("Password Vault access password:"), vaultEdit);
    existing->addLayout(vaultRow);
    existing->addWidget(text(keyGroups_[3], KeyGroups::vaultPasswordText()));
    auto* forgot = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(KeyGroups::forgotLink()), keyGroups_[3]);
    forgot->setObjectName(QStringLiteral("lForgotPassword"));
    existing->addWidget(forgot);

    addCheck(page, "chStrongEncryption", QStringLiteral("Strong file format (opens only in this program)"),
             QStringLiteral("Encrypt the database and the vault with a salted, slow key and authenticated "
                            "blocks. Files in this format cannot be shared with other programs."));
}

void TOptionsForm::buildMobileSync()
{
    QWidget* page = addPage(QStringLiteral("Mobile Sync"));
    addCheck(page, "chMobileHighlight", QStringLiteral("Highlight new transactions from mobile client"));
}

void TOptionsForm::buildDropbox()
{
    QWidget* page = addPage(QStringLiteral("Dropbox Sync"));
    auto* note = new QLabel(
        QStringLiteral("You can keep the program's data folder in a Dropbox folder to use it on several computers: "
                       "only one computer may run the program at a time. See "
                       "<a href=\"https://www.dropbox.com\">www.dropbox.com</a>."),
        page);
    note->setWordWrap(true);
    note->setOpenExternalLinks(true);
    page->layout()->addWidget(note);
    // Kept but hidden, and load() always unchecks it.
    addCheck(page, "chDropBoxSync", QStringLiteral("Enable Dropbox Database Syncronization (for 3b option only)"))
        ->setVisible(false);
    auto* folder = new QLineEdit(page);
    folder->setObjectName(QStringLiteral("eDropBoxFolder"));
    folder->setVisible(false);
    page->layout()->addWidget(folder);
}

void TOptionsForm::buildDashboards()
{
    QWidget* page = addPage(QStringLiteral("Dashboards"));
    addCheck(page, "chNetWorth", QStringLiteral("Enable Net Worth"));
    addCheck(page, "chSavingsDashboards", QStringLiteral("Enable Savings Dashboards"));
}

void TOptionsForm::buildLoans()
{
    QWidget* page = addPage(QStringLiteral("Loans"));
    addCheck(page, "chLoans", QStringLiteral("Enable Loans"));
    auto* rounding = new QGroupBox(QStringLiteral("Rounding"), page);
    rounding->setLayout(new QVBoxLayout);
    addChoice(rounding, "cbRoundAmountsMortgage", QStringLiteral("Round Amounts:"), kAmountItems);
    // Hides the whole ratio row through its wrapper widget; the combo is still loaded and
    // collected.
    addChoice(rounding, "cbRoundRatiosMortgage", QStringLiteral("Round Ratios:"), kRatioItems)
        ->parentWidget()
        ->setVisible(false);
    page->layout()->addWidget(rounding);
}

void TOptionsForm::buildNotes()
{
    addCheck(addPage(QStringLiteral("Notes")), "chNotes", QStringLiteral("Enable Notes"));
}

void TOptionsForm::buildVault()
{
    QWidget* page = addPage(QStringLiteral("Password Vault"));
    addCheck(page, "chShowPasswords", QStringLiteral("Enable Password Vault"));
    addCheck(page, "chHideTyping", QStringLiteral("Hide passwords while typing"));
    auto* group = new QGroupBox(QStringLiteral("Password Custom Columns"), page);
    auto* form = new QFormLayout(group);
    for (int n = 1; n <= 2; ++n) {
        auto* box = new QCheckBox(QStringLiteral("Show Custom Column %1").arg(n), group);
        box->setObjectName(QStringLiteral("chCustom%1").arg(n));
        auto* name = new QLineEdit(group);
        name->setObjectName(QStringLiteral("eCustomName%1").arg(n));
        form->addRow(box);
        form->addRow(QStringLiteral("Custom Column Name:"), name);
    }
    page->layout()->addWidget(group);
    addCheck(page, "chHidePasswordColumn", QStringLiteral("Hide Password column"));
}

void TOptionsForm::buildConfirmations()
{
    QWidget* page = addPage(QStringLiteral("Confirmations"));
    addCheck(page, "chConfirmExit", QStringLiteral("Confirm program exit"));
    addCheck(page, "chConfirmDelete", QStringLiteral("Confirm record delete"));
}

void TOptionsForm::buildAdvanced()
{
    QWidget* page = addPage(QStringLiteral("Advanced"));
    auto* fiscal = new QGroupBox(QStringLiteral("Fiscal Year"), page);
    fiscal->setLayout(new QVBoxLayout);
    QStringList months;
    // Month names are always English with January first. The combo index is the month minus one:
    // load() subtracts 1 and the handler adds 1, so yearBegins stays in 1 to 12.
    for (int m = 1; m <= 12; ++m)
        months << QLocale(QLocale::English).standaloneMonthName(m);
    addChoice(fiscal, "cbFiscalYearBegins", QStringLiteral("Fiscal Year Begins in:"), months);
    page->layout()->addWidget(fiscal);
    auto* types = new QGroupBox(QStringLiteral("Additional Transaction Types"), page);
    types->setLayout(new QVBoxLayout);
    addCheck(types, "chSpecialProjects", QStringLiteral("Enable Special Projects"));
    addCheck(types, "chSpecialProjectsSubtotals", QStringLiteral("Show Special Projects in Weekly Subtotals"));
    page->layout()->addWidget(types);
}

// ---- values

void TOptionsForm::load()
{
    // Sets every control from the rules' values. On its one call, from the constructor, no handler
    // is connected yet, so the values are shown without being written back.
    const OptionsValues& v = rules_.values();
    const auto check = [this](const char* name, bool on) { control<QCheckBox>(name)->setChecked(on); };
    const auto text = [this](const char* name, const QString& value) { control<QLineEdit>(name)->setText(value); };
    auto* currency = control<QComboBox>("cbDefaultCurrency");
    // findData gives -1 when the stored code is not among the items, which leaves no currency
    // selected.
    currency->setCurrentIndex(currency->findData(v.defaultCurrency));
    check("chShowCreditCards", v.showCreditCards);
    check("chAccountGroups", v.accountGroups);
    // The grid is enabled to match the check; from then on the signal connection keeps the two in
    // step.
    grAccountGroups_->setEnabled(v.accountGroups);
    check("chReimbursements", v.enableReimbursements);
    check("chAllowNewBudgets", v.allowNewBudgetCategories);
    control<QComboBox>("cbRoundAmounts")->setCurrentIndex(v.roundAmounts);
    control<QComboBox>("cbRoundRatios")->setCurrentIndex(v.roundRatios);
    check("chImbalancedTransfers", v.highlightImbalancedTransfers);
    check("chInvestments", v.showInvestments);
    check("chFutureIncome", v.enableFutureIncome);
    check("chSavingsBudget", v.enablePlannedSavings);
    check("chShowScheduledTransactions", v.showScheduledTransactions);
    control<QSpinBox>("eRecurringHorizonDays")->setValue(v.horizonDays);
    for (int n = 1; n <= 3; ++n) {
        control<QCheckBox>(qPrintable(QStringLiteral("chTRCustom%1").arg(n)))->setChecked(v.useCustom[n - 1]);
        control<QLineEdit>(qPrintable(QStringLiteral("eTRCustomName%1").arg(n)))->setText(v.customName[n - 1]);
    }
    paintSwatch(control<QPushButton>("clrBackground"), v.backgroundColor);
    paintSwatch(control<QPushButton>("clrIncome"), v.gridTotalsColor);
    paintSwatch(control<QPushButton>("clrExpense"), v.expensesColor);
    paintSwatch(control<QPushButton>("clrSavings"), v.savingsColor);
    text("eDatabase", v.dataFolder);
    check("chUseEncryption", v.useEncryption);
    check("chStrongEncryption", v.strongEncryption);
    check("chMobileHighlight", v.highlightNew);
    check("chDropBoxSync", false);
    check("chNetWorth", v.showNetWorth);
    check("chSavingsDashboards", v.showSavings);
    check("chLoans", v.showLoans);
    control<QComboBox>("cbRoundAmountsMortgage")->setCurrentIndex(v.roundAmountsMortgage);
    control<QComboBox>("cbRoundRatiosMortgage")->setCurrentIndex(v.roundRatiosMortgage);
    check("chNotes", v.showNotes);
    check("chShowPasswords", v.showPasswords);
    check("chHideTyping", v.hideTypingPasswords);
    check("chCustom1", v.vaultUseCustom[0]);
    check("chCustom2", v.vaultUseCustom[1]);
    text("eCustomName1", v.vaultCustomName[0]);
    text("eCustomName2", v.vaultCustomName[1]);
    check("chHidePasswordColumn", v.hidePasswordColumn);
    check("chConfirmExit", v.confirmExit);
    check("chConfirmDelete", v.confirmDelete);
    control<QComboBox>("cbFiscalYearBegins")->setCurrentIndex(v.yearBegins - 1);
    check("chSpecialProjects", v.enableSpecialProjects);
    check("chSpecialProjectsSubtotals", v.showSpecialProjectsSubtotals);
    // The dependent boxes are set last so that they see the final switches; then the key group for
    // the rules' state is shown.
    followDependents();
    showKeyGroup();
}

void TOptionsForm::followDependents()
{
    const OptionsValues& v = rules_.values();
    const auto follow = [this](const char* name, bool checked, bool enabled) {
        auto* box = control<QCheckBox>(name);
        // The blocker stops the forced state from reaching a bound handler, so the rules keep
        // their stored value. A box stored as on but not enabled shows unchecked, and it comes
        // back checked once its switch allows it again.
        const QSignalBlocker quiet(box);
        // A box that cannot take effect never looks switched on.
        box->setChecked(checked && enabled);
        box->setEnabled(enabled);
    };
    follow("chShowBSInvestmentAccounts", v.showInvestmentAccountsOnDashboards,
           rules_.investmentAccountsOnDashboardsEnabled());
    follow("chShowBSInvestments", v.showInvestmentsOnDashboards, rules_.investmentsOnDashboardsEnabled());
    follow("chShowBSPlannedSavings", v.showPlannedSavingsOnDashboards, rules_.plannedSavingsOnDashboardsEnabled());
}

// The controls without a change handler of their own; the others reach the rules as they change.
void TOptionsForm::collect()
{
    // Writes into the rules' values by reference. Boxes bound in connectHandlers() are not read
    // here because their setters already ran on each change. The three password fields go to plain
    // members of the rules.
    OptionsValues& v = rules_.values();
    const auto checked = [this](const char* name) { return control<QCheckBox>(name)->isChecked(); };
    const auto text = [this](const char* name) { return control<QLineEdit>(name)->text(); };
    v.defaultCurrency = control<QComboBox>("cbDefaultCurrency")->currentData().toString();
    v.showCreditCards = checked("chShowCreditCards");
    v.accountGroups = checked("chAccountGroups");
    v.enableReimbursements = checked("chReimbursements");
    v.allowNewBudgetCategories = checked("chAllowNewBudgets");
    v.highlightImbalancedTransfers = checked("chImbalancedTransfers");
    // Reads the displayed state, so a box that followDependents() forced off is stored as off even
    // if it was on before.
    v.showInvestmentAccountsOnDashboards = checked("chShowBSInvestmentAccounts");
    v.showScheduledTransactions = checked("chShowScheduledTransactions");
    v.horizonDays = control<QSpinBox>("eRecurringHorizonDays")->value();
    for (int n = 1; n <= 3; ++n) {
        v.useCustom[n - 1] = control<QCheckBox>(qPrintable(QStringLiteral("chTRCustom%1").arg(n)))->isChecked();
        v.customName[n - 1] = control<QLineEdit>(qPrintable(QStringLiteral("eTRCustomName%1").arg(n)))->text();
    }
    v.strongEncryption = checked("chStrongEncryption");
    v.highlightNew = checked("chMobileHighlight");
    v.roundAmountsMortgage = control<QComboBox>("cbRoundAmountsMortgage")->currentIndex();
    v.roundRatiosMortgage = control<QComboBox>("cbRoundRatiosMortgage")->currentIndex();
    v.hideTypingPasswords = checked("chHideTyping");
    v.vaultUseCustom[0] = checked("chCustom1");
    v.vaultUseCustom[1] = checked("chCustom2");
    v.vaultCustomName[0] = text("eCustomName1");
    v.vaultCustomName[1] = text("eCustomName2");
    v.hidePasswordColumn = checked("chHidePasswordColumn");
    v.confirmExit = checked("chConfirmExit");
    v.confirmDelete = checked("chConfirmDelete");
    v.enableSpecialProjects = checked("chSpecialProjects");
    rules_.newPassword = text("ePassword");
    rules_.confirmPassword = text("ePassword1");
    rules_.vaultPassword = text("ePasswordExisting");
}

void TOptionsForm::showKeyGroup()
{
    for (int i = 0; i < 4; ++i)
        keyGroups_[i]->setVisible(i == int(rules_.keyGroup()));
    alreadyTyped_->setVisible(rules_.alreadyTypedShown());
}

void TOptionsForm::paintSwatch(QPushButton* swatch, int color)
{
    // QColor::name() gives "#rrggbb", so the BGR value is converted before it reaches the style
    // sheet.
    swatch->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;").arg(toColor(color).name()));
}

void TOptionsForm::pickColor(QPushButton* swatch, OptionsRules::Swatch which)
{
    const OptionsValues& v = rules_.values();
    // Picks the starting colour by swatch; any value other than the first three means Savings.
    const int current = which == OptionsRules::Swatch::Background   ? v.backgroundColor
                        : which == OptionsRules::Swatch::GridTotals ? v.gridTotalsColor
                        : which == OptionsRules::Swatch::Expenses   ? v.expensesColor
                                                                    : v.savingsColor;
    const QColor chosen = QColorDialog::getColor(toColor(current), this);
    // A cancelled dialog gives an invalid colour, which is passed on as nullopt and repaints the
    // swatch with its old value.
    rules_.colorChosen(which, chosen.isValid() ? std::optional<int>(toBgr(chosen)) : std::nullopt);
    paintSwatch(swatch, chosen.isValid() ? toBgr(chosen) : current);
}

// ---- handlers

// The rule is a plain callable: gcc 12's sanitizer build loses the form in a slot that captures a
// pointer to a member function beside it (the slot then ran on a null form).
void TOptionsForm::bindCheck(const char* name, const std::function<void(bool)>& set)
{
    // toggled fires for clicks and for programmatic changes not under a QSignalBlocker. After the
    // setter runs, followDependents() re-reads the rules for the dashboard boxes.
    connect(control<QCheckBox>(name), &QCheckBox::toggled, this, [this, set](bool on) {
        set(on);
        followDependents();
    });
}

void TOptionsForm::connectHandlers()
{
    OptionsRules* rules = &rules_; // lives as long as the form and its slots
    // Only these checks reach the rules as they change; each entry pairs an object name with the
    // setter it drives.
    const std::pair<const char*, std::function<void(bool)>> checks[] = {
        {"chShowBSInvestments", [rules](bool on) { rules->setShowInvestmentsOnDashboards(on); }},
        {"chShowBSPlannedSavings", [rules](bool on) { rules->setShowPlannedSavingsOnDashboards(on); }},
        {"chInvestments", [rules](bool on) { rules->setShowInvestments(on); }},
        {"chFutureIncome", [rules](bool on) { rules->setEnableFutureIncome(on); }},
        {"chSavingsBudget", [rules](bool on) { rules->setEnablePlannedSavings(on); }},
        {"chNetWorth", [rules](bool on) { rules->setShowNetWorth(on); }},
        {"chSavingsDashboards", [rules](bool on) { rules->setShowSavings(on); }},
        {"chNotes", [rules](bool on) { rules->setShowNotes(on); }},
        {"chShowPasswords", [rules](bool on) { rules->setShowPasswords(on); }},
        {"chLoans", [rules](bool on) { rules->setShowLoans(on); }},
        {"chSpecialProjectsSubtotals", [rules](bool on) { rules->setShowSpecialProjectsSubtotals(on); }},
    };
    for (const auto& [name, set] : checks)
        bindCheck(name, set);
    connect(control<QComboBox>("cbRoundAmounts"), &QComboBox::currentIndexChanged, this,
            [this](int index) { rules_.setRoundAmounts(index); });
    connect(control<QComboBox>("cbRoundRatios"), &QComboBox::currentIndexChanged, this,
            [this](int index) { rules_.setRoundRatios(index); });
    connect(control<QComboBox>("cbFiscalYearBegins"), &QComboBox::currentIndexChanged, this,
            [this](int index) { rules_.setYearBegins(index + 1); });
    // Only the grid's enabled state follows the check here; the value itself is read by collect().
    connect(control<QCheckBox>("chAccountGroups"), &QCheckBox::toggled, grAccountGroups_, &QWidget::setEnabled);

    const std::pair<const char*, OptionsRules::Swatch> swatches[] = {
        {"clrBackground", OptionsRules::Swatch::Background},
        {"clrIncome", OptionsRules::Swatch::GridTotals},
        {"clrExpense", OptionsRules::Swatch::Expenses},
        {"clrSavings", OptionsRules::Swatch::Savings},
    };
    for (const auto& [name, which] : swatches) {
        QPushButton* swatch = control<QPushButton>(name);
        // which is copied into the capture because a lambda cannot capture a structured binding
        // before C++20.
        connect(swatch, &QPushButton::clicked, this, [this, swatch, which = which] { pickColor(swatch, which); });
    }
    connect(control<QPushButton>("bRestoreDefaults"), &QPushButton::clicked, this, [this] {
        // The rules reset the colours, and all four swatches are repainted from the new values.
        rules_.restoreDefaultColors();
        const OptionsValues& v = rules_.values();
        paintSwatch(control<QPushButton>("clrBackground"), v.backgroundColor);
        paintSwatch(control<QPushButton>("clrIncome"), v.gridTotalsColor);
        paintSwatch(control<QPushButton>("clrExpense"), v.expensesColor);
        paintSwatch(control<QPushButton>("clrSavings"), v.savingsColor);
    });

    // clicked, unlike toggled, fires only on user action, so a programmatic setChecked does not
    // reach setProtection().
    connect(control<QCheckBox>("chUseEncryption"), &QCheckBox::clicked, this, [this](bool checked) {
        rules_.setProtection(checked);
        showKeyGroup();
    });
    connect(control<QLabel>("lChangePassword"), &QLabel::linkActivated, this, [this] {
        // Both new-password edits are emptied before the group is shown, and focus goes to the
        // first of them.
        rules_.changePassword();
        control<QLineEdit>("ePassword")->clear();
        control<QLineEdit>("ePassword1")->clear();
        showKeyGroup();
        control<QLineEdit>("ePassword")->setFocus();
    });
    connect(control<QLabel>("lForgotPassword"), &QLabel::linkActivated, this, [this] {
        rules_.forgotPassword();
        showKeyGroup();
    });
}

void TOptionsForm::done(int result)
{
    // Any result other than Accepted passes false to close() and ends the dialog at once. OK first
    // collects the controls and then asks okClicked(); a refusal keeps the dialog open. Otherwise
    // close(true) returns a verdict. When the verdict does not allow closing, the password edits
    // are emptied, the tab and key group it names are shown, and focus goes to the edit it names.
    if (result != QDialog::Accepted) {
        rules_.close(false);
        TDialogForm::done(result);
        return;
    }
    collect();
    if (!rules_.okClicked()) {
        auto* currency = control<QComboBox>("cbDefaultCurrency");
        // The combo is set back to the currency the rules hold after okClicked().
        currency->setCurrentIndex(currency->findData(rules_.values().defaultCurrency));
        return;
    }
    OptionsRules::Verdict verdict;
    try {
        verdict = rules_.close(true);
    } catch (...) {
        // What was stored before the failure stays; the main window applies it.
        ShowEscapedError(std::current_exception());
    }
    if (!verdict.close) {
        for (const char* name : {"ePassword", "ePassword1", "ePasswordExisting"})
            control<QLineEdit>(name)->clear();
        // verdict.page is used as a tab index, so it depends on the build order in the
        // constructor.
        pcColumns_->setCurrentIndex(int(verdict.page));
        showKeyGroup();
        // Any focus other than VaultPassword lands on the first new-password edit.
        control<QLineEdit>(verdict.focus == KeyGroup::VaultPassword ? "ePasswordExisting" : "ePassword")->setFocus();
        return;
    }
    TDialogForm::done(result);
}
