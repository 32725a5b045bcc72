/*
 * Wires the register section into the main window by filling the MainFormHooks callbacks and the
 * section catalog's factory, and remembers the frame that factory last created. Each callback
 * looks the frame up through frame() when it runs and acts only if the frame exists (and, for
 * most, only if it is shown). Otherwise it does nothing or leaves the work to a later activation.
 * Dataset rereads skip lists that are closed or in the middle of an edit.
 */
#include "transactions/register/ui/RegisterSection.h"

#include "reference/categories/ui/CategoriesForm.h"
#include "reference/sections/AccountDrillDown.h"
#include "shell/ProcessState.h"
#include "shell/ui/main/MainForm.h"
#include "shell/ui/main/MainFormHooks.h"
#include "shell/ui/main/SectionCatalog.h"
#include "store/DataModule.h"
#include "store/dataset/Dataset.h"
#include "transactions/PostingRules.h"
#include "transactions/register/RegisterRequest.h"
#include "transactions/register/ui/TransactionsFrame.h"

#include <QPointer>

namespace RegisterSection {

namespace {

// A function-local static, so it exists before install() runs. QPointer turns null when the frame
// is destroyed, so frame() gives nullptr rather than a dangling pointer after the section's frame
// is gone.
QPointer<TTransactionsFrame>& current()
{
    static QPointer<TTransactionsFrame> frame;
    return frame;
}

// A null list, a closed one, or one with a row being edited is left alone, so an edit in progress
// is not disturbed by the reread.
void rereadIfOpen(Dataset* list)
{
    if (list && list->isActive() && !list->isEditing())
        list->refresh();
}

} // namespace

TTransactionsFrame* frame()
{
    return current().data();
}

void install(MainFormHooks& hooks)
{
    SectionCatalog::setFactory(TTransactionsFrame::FrameId, [](QWidget* parent) -> TChildFrame* {
        // Every frame the factory makes replaces the remembered one, so frame() answers the newest
        // frame.
        auto* frame = new TTransactionsFrame(parent);
        current() = frame;
        return frame;
    });

    // The categories commands: places on the first tab (1), purposes on the second (2).
    hooks.showCategories = [](int tab) {
        return TCategoriesForm::run(tab == 2 ? TCategoriesForm::PurposesTab : TCategoriesForm::PlacesTab,
                                    TMainForm::instance());
    };
    // After the categories dialog is accepted, the place and purpose filter lists, a shown
    // register and the recurring transactions are reread so that added or renamed names appear.
    // Without a data module nothing is reread.
    hooks.categoriesAccepted = [] {
        Tdm* module = dm();
        if (!module)
            return;
        rereadIfOpen(module->qCatFilter2());
        rereadIfOpen(module->qCatFilter3());
        if (TTransactionsFrame* register_ = frame(); register_ && register_->isShown())
            register_->refreshData();
        rereadIfOpen(module->qRecurTransactions());
    };

    // The accounts sections' drill-down: the rows of one account over all dates.
    RegisterDrillDown::handler() = [](const AccountDrillDownRequest& request) {
        // The request is stored first. A shown register applies it at once; otherwise it stays
        // pending in RegisterRequest when the main window is asked to show the section.
        RegisterRequest& asked = RegisterRequest::instance();
        asked.askAccount(request.accountPrefix);
        asked.keepDateThru = request.keepDateThru;
        if (TTransactionsFrame* register_ = frame(); register_ && register_->isShown())
            register_->applyRequest();
        else if (TMainForm* main = TMainForm::instance())
            main->showSection(TTransactionsFrame::FrameId);
    };

    hooks.clearTransactionFilters = [] {
        // Drops a request that no frame has taken yet, as well as the frame's record of having
        // been opened with one.
        RegisterRequest::instance().pending = false;
        if (TTransactionsFrame* register_ = frame())
            register_->clearOpenedWithFilter();
    };
    hooks.transactionsOpenedWithFilter = [] {
        TTransactionsFrame* register_ = frame();
        return register_ && register_->openedWithFilter();
    };
    hooks.reapplySection[TTransactionsFrame::FrameId] = [](TChildFrame* shown) {
        // qobject_cast gives null for a frame of another type, so only a register frame reapplies
        // its settings.
        if (auto* register_ = qobject_cast<TTransactionsFrame*>(shown))
            register_->reapplySettings();
    };
    hooks.optionsRefreshTransactions = [] {
        if (TTransactionsFrame* register_ = frame(); register_ && register_->isShown())
            register_->buildRegisterQuery();
    };
    hooks.transactionsArrived = [] {
        TTransactionsFrame* register_ = frame();
        Tdm* module = dm();
        // Skipped while the register has a row in editing, so arriving rows never interrupt an
        // edit. Otherwise the actual balances are marked for recalculation and the after-post step
        // runs before both grids are reread.
        if (!register_ || !register_->isShown() || !module || module->qTransactions()->isEditing())
            return;
        ProcessState::instance().ActualRecalcPending = true;
        module->postingRules().afterPostStep(*module->qTransactions());
        register_->refreshData();
    };
    hooks.namesArrived = [] {
        TTransactionsFrame* register_ = frame();
        Tdm* module = dm();
        if (!register_ || !register_->isShown() || !module || module->qTransactions()->isEditing())
            return;
        // Rereads the place and purpose lookups and filter lists so that synchronised names show
        // in cells and completions.
        for (Dataset* list : {module->qCat2Lookup(), module->qCat3Lookup(), module->qCatFilter2(), module->qCatFilter3()})
            rereadIfOpen(list);
    };
}

} // namespace RegisterSection
