/*
 * Supplies the Options dialog with everything it reaches outside itself, as sets of functions over
 * one data module. services wraps messages, the cursor, parameters, stored procedures, the access
 * password and the vault, and refreshes of whichever section frames the main window has created;
 * lists gives the currency list and the account groups. Lists the dialog opens are recorded in one
 * shared OpenedLists, so closeLists afterwards closes only those and leaves open any list a
 * section had open. install sets the main window's showOptions, which builds the rules over the
 * settings, parameters and process state, runs the form, and copies the rules' refresh requests
 * into the outcome.
 */
#include "OptionsWiring.h"

#include "budget/ui/BudgetSection.h"
#include "budget/ui/BudgetTemplateFrame.h"
#include "dashboards/ui/BalanceSheetFrame.h"
#include "dashboards/ui/DashboardSection.h"
#include "dashboards/ui/NetWorthFrame.h"
#include "dashboards/ui/SavingsFrame.h"
#include "protection/AccessPassword.h"
#include "protection/VaultStore.h"
#include "protection/ui/PasswordsFrame.h"
#include "protection/ui/ProtectionSection.h"
#include "reference/Currencies.h"
#include "shell/AppPaths.h"
#include "shell/ParamList.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "shell/ui/ShellHost.h"
#include "shell/ui/framework/Messages.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "shell/ui/main/MainFormHooks.h"
#include "shell/ui/main/SectionCatalog.h"
#include "store/DataModule.h"
#include "store/dataset/Dataset.h"
#include "transactions/register/ui/RegisterSection.h"
#include "transactions/register/ui/TransactionsFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace OptionsWiring {

namespace {

QWidget* mainWindow()
{
    ShellHost* host = ShellHost::instance();
    return host ? host->window() : nullptr;
}

// The section frame the main window holds, when it has been created.
template <typename Frame>
Frame* frameOf(int frameId)
{
    QWidget* window = mainWindow();
    if (!window)
        return nullptr;
    // The first child of that type with a matching id wins; a frame not yet created gives null, so
    // each refresh below is skipped for a section that was never shown.
    for (Frame* frame : window->findChildren<Frame*>()) {
        if (frame->frameId() == frameId)
            return frame;
    }
    return nullptr;
}

// The lists the dialog opens itself are closed again; lists a section has open stay open.
struct OpenedLists
{
    bool groups = false;
    bool defaultCurrency = false;
};

std::shared_ptr<OpenedLists> openedLists()
{
    // One record for the whole run, shared by every services and lists set built, because
    // showOptions builds those two separately and a list opened through lists() must be closed by
    // the services' closeLists.
    static std::shared_ptr<OpenedLists> opened = std::make_shared<OpenedLists>();
    return opened;
}

void openIfClosed(Dataset* list, bool& openedHere)
{
    // An already active list leaves the flag untouched, so it is not counted as opened here.
    if (list && !list->isActive()) {
        list->open();
        openedHere = true;
    }
}

void closeIfOpenedHere(Dataset* list, bool& openedHere)
{
    if (list && openedHere && list->isActive())
        list->close();
    // The flag is reset even when nothing was closed, so the next dialog run starts clear.
    openedHere = false;
}

} // namespace

OptionsServices services(Tdm& module)
{
    Tdm* m = &module;
    OptionsServices s;
    s.information = [](const QString& text) { ShowInformationMessage(text); };
    s.error = [](const QString& text) { ShowErrorMessage(text); };
    s.confirm = [](const QString& text) { return AskConfirmation(text, DefaultAnswer::No); };
    s.hourglass = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QApplication::restoreOverrideCursor();
    };
    s.today = [] { return QDate::currentDate(); };

    s.postDefaultCurrency = [m](const QString& code) {
        // The default-currency list is opened and marked for closeLists first; posted stays false
        // when the guarded call does not reach setDefaultCurrency.
        bool posted = false;
        TallicorGrid::runGuarded([&] {
            openIfClosed(m->qParamsDefCurr(), openedLists()->defaultCurrency);
            posted = m->currencies().setDefaultCurrency(code);
        });
        return posted;
    };
    s.readParams = [m] { m->readParams(); };
    s.writeParam = [m](const QString& name, const QString& value) { m->writeParam(name, value); };
    s.postAccountGroupNames = [m] {
        Dataset* groups = m->qAccountGroups();
        // Only a groups list in edit state is posted; otherwise the call does nothing.
        if (groups && groups->isEditing())
            TallicorGrid::runGuarded([&] { m->post(*groups); });
    };
    s.closeLists = [m] {
        closeIfOpenedHere(m->qAccountGroups(), openedLists()->groups);
        closeIfOpenedHere(m->qParamsDefCurr(), openedLists()->defaultCurrency);
    };
    s.activateRecurring = [m] { m->executeProcedure(QStringLiteral("ACTIVATERECURRINGTRANSACTIONS")); };
    s.updateFiscalYear = [m] { m->executeProcedure(QStringLiteral("UPDATE_FYSCAL_YEAR")); };
    s.reopenYearList = [m](const QString& type) {
        Dataset* years = m->qFY();
        // The type parameter is set only while the list is closed, and the list is reopened only
        // if it was open, so a closed list stays closed and picks up the type when it is next
        // opened.
        const bool wasOpen = years->isActive();
        years->close();
        years->setParam(QStringLiteral("titype"), type);
        if (wasOpen)
            years->open();
    };

    s.passwordKnown = [] { return AccessPassword::instance().isSet(); };
    s.vaultFileExists = [] { return QFileInfo::exists(ProtectionSection::vault().encryptedFile()); };
    s.protect = [](const std::optional<QString>& vaultPassword, const QString& newPassword) -> QString {
        QString unencodable;
        SecretBytes next = SecretBytes::fromPassword(newPassword, &unencodable);
        // A password holding characters that cannot be turned into bytes returns a message naming
        // them and changes nothing.
        if (!unencodable.isEmpty())
            return QStringLiteral("The password cannot hold these characters: %1").arg(unencodable);
        AccessPassword& access = AccessPassword::instance();
        // The vault is opened with the given vault password, else with the current access
        // password, else, when no access password is set yet, with the new password itself.
        const SecretBytes opener = vaultPassword ? SecretBytes::fromPassword(*vaultPassword)
                                   : access.isSet() ? access.value()
                                                    : next;
        VaultStore& vault = ProtectionSection::vault();
        const CryptoResult saved = vault.reencrypt(opener, next);
        if (!saved.ok())
            return saved.message;
        // The access password is replaced only after the re-encryption succeeded; an empty string
        // tells the caller that all went well.
        access.set(std::move(next));
        return {};
    };
    s.deleteVaultFile = [] {
        VaultStore& vault = ProtectionSection::vault();
        // The vault is closed before its file is removed; the result is whether the removal
        // succeeded.
        vault.close();
        return QFile::remove(vault.encryptedFile());
    };
    s.strongFormatChosen = [](bool strong) { ProtectionSection::vault().setStrongFormat(strong); };

    s.activeFrameId = [] {
        ShellHost* host = ShellHost::instance();
        return host ? host->activeFrameId() : FrameId::Dummy;
    };
    const auto rebuildNetWorth = [] {
        if (auto* frame = frameOf<TNetWorthFrame>(FrameId::NetWorth))
            frame->showYear(frame->sheet().year() ? frame->sheet().year() : ProcessState::instance().NetWorthYear,
                            true);
    };
    s.rebuildNetWorth = rebuildNetWorth;
    s.rebuildSavingsDashboard = [](int frameId) {
        if (auto* frame = frameOf<TSavingsFrame>(frameId))
            frame->showYear(ProcessState::instance().DashboardYear, true);
    };
    s.refreshRegisterForecast = [m] {
        TTransactionsFrame* frame = RegisterSection::frame();
        TallicorGrid::runGuarded([&] {
            // The balances are recalculated in the database before the register frame, if created,
            // re-reads its rows and updates its footers, all in one guarded run.
            m->executeProcedure(QStringLiteral("RECALCULATERANSACTIONBALANCES"));
            if (frame) {
                frame->refreshData();
                frame->updateFooters();
            }
        });
    };
    // Reuses the net-worth rebuild above, and only when the settings include cash transactions.
    s.rebuildNetWorthWithForecast = [rebuildNetWorth] {
        if (Settings::instance().includeCashTransactions)
            rebuildNetWorth();
    };
    // The register opens a closed forecast when it is shown: closing it here makes that a re-read.
    s.markForecastStale = [m] {
        Dataset* forecast = m->qFutureTransactions();
        // A forecast being edited is left open; an inactive one needs nothing.
        if (forecast && forecast->isActive() && !forecast->isEditing())
            forecast->close();
    };
    s.relayBudgetPanes = [] {
        // The panes are laid out as the section opens.
        if (TBudgetTemplateFrame* frame = BudgetSection::frame()) {
            frame->deactivate();
            frame->activate();
        }
    };
    s.showYear = [](int frameId, int year) {
        // The net-worth and balance-sheet ids have their own frames; any other id is looked up as
        // a savings frame with that id, and an id without such a frame does nothing.
        if (frameId == FrameId::NetWorth) {
            if (auto* frame = frameOf<TNetWorthFrame>(frameId))
                frame->showYear(year, true);
        } else if (frameId == FrameId::BalanceSheet) {
            if (TBalanceSheetFrame* frame = DashboardSection::frame())
                frame->showYear(year, true);
        } else if (auto* frame = frameOf<TSavingsFrame>(frameId)) {
            frame->showYear(year, true);
        }
    };
    // The second flag is not used; the box is found by its visible caption, so the caption text
    // and this literal must match exactly.
    s.applyVaultBoxes = [](bool hidePasswordColumn, bool) {
        if (auto* frame = frameOf<TPasswordsFrame>(FrameId::Passwords)) {
            for (QCheckBox* box : frame->findChildren<QCheckBox*>())
                if (box->text() == QLatin1String("Hide Password column"))
                    box->setChecked(hidePasswordColumn);
        }
    };
    s.rebuildBudgetDashboard = [] {
        // Shows the balance-sheet dashboard again for the process state's dashboard year.
        if (TBalanceSheetFrame* frame = DashboardSection::frame())
            frame->showYear(ProcessState::instance().DashboardYear, true);
    };
    return s;
}

OptionsLists lists(Tdm& module)
{
    Tdm* m = &module;
    OptionsLists l;
    l.currencies = [m] {
        QList<QPair<QString, QString>> list;
        TallicorGrid::runGuarded([&] {
            Dataset* currencies = m->qCurrencyTitle();
            // An inactive currency list is opened only for this read and closed again, so the
            // dialog leaves it as it found it; codes and descriptions are trimmed of surrounding
            // spaces.
            const bool wasOpen = currencies->isActive();
            if (!wasOpen)
                currencies->open();
            for (currencies->first(); !currencies->eof(); currencies->next())
                list.append({currencies->value(QStringLiteral("CUCODE")).toString().trimmed(),
                             currencies->value(QStringLiteral("CUDSC30")).toString().trimmed()});
            if (!wasOpen)
                currencies->close();
        });
        return list;
    };
    l.accountGroups = [m]() -> RecordSet* {
        Dataset* groups = m->qAccountGroups();
        TallicorGrid::runGuarded([&] {
            // The groups list is opened and marked for closeLists, and its cursor is moved to the
            // first row.
            openIfClosed(groups, openedLists()->groups);
            groups->first();
        });
        // Null when the list is still inactive after the guarded run, for example when it could
        // not be opened.
        return groups->isActive() ? groups : nullptr;
    };
    return l;
}

void install(MainFormHooks& hooks)
{
    hooks.showOptions = [] {
        OptionsOutcome outcome;
        Tdm* module = dm();
        // Without an open database the dialog is not shown and a default outcome is returned.
        if (!module || !module->isOpen())
            return outcome;
        OptionsRules rules(Settings::instance(), ParamList::instance(), ProcessState::instance(), services(*module));
        // The rules are prepared with the data folder before the form is built on them.
        rules.show(AppPaths::instance().dataFolder);
        TOptionsForm form(rules, lists(*module), mainWindow());
        outcome.accepted = form.exec() == QDialog::Accepted;
        // The requests are read whether the dialog was accepted or cancelled.
        const OptionsRequests& requests = rules.requests();
        outcome.refreshTransactions = requests.refreshTransactions;
        outcome.sectionsChanged = requests.sectionsChanged;
        outcome.colorsChanged = requests.colorsChanged;
        return outcome;
    };
}

} // namespace OptionsWiring
