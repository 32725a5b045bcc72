// The window's side of switching between the user's database and the demo household's.
#include "shell/ui/main/MainForm.h"

#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "shell/ui/framework/ChildFrame.h"
#include "shell/ui/main/SectionBar.h"
#include "shell/ui/main/SectionCatalog.h"

#include <QAction>
#include <QApplication>
#include <QCursor>

namespace {

struct Hourglass
{
    Hourglass() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
};

} // namespace

void TMainForm::switchDemoDatabase()
{
    if (!hooks_.toggleDemo)
        return;
    // A row the section cannot store keeps the user where they are, on the database they typed it in.
    if (!activeSectionCanLeave())
        return;
    Hourglass hourglass;
    if (active_.id == FrameId::Transactions && hooks_.clearTransactionFilters)
        hooks_.clearTransactionFilters();
    if (active_.deactivateHandler)
        active_.deactivateHandler();
    // The section has let go of its rows: the next switch must not leave it a second time.
    active_.deactivateHandler = nullptr;
    try {
        hooks_.toggleDemo();
    } catch (...) {
        // Still (or again) on the user's database: the section shown reads it once more.
        if (active_.activateHandler)
            active_.activateHandler();
        if (attached_)
            active_.deactivateHandler = [target = attached_] { target->deactivate(); };
        throw;
    }

    const bool demo = ProcessState::instance().demoMode;
    (*actions_)[MainAction::Demo]->setText(demo ? QStringLiteral("Close Demo Database")
                                                : QStringLiteral("Open Demo Database"));
    if (hooks_.applyGridColors)
        hooks_.applyGridColors();
    colorsApplied_ = true;
    // Both transaction grids build their account columns for the database now open.
    if (hooks_.prepareGrids)
        hooks_.prepareGrids();
    Settings& settings = Settings::instance();
    if (settings.initFrame == FrameId::BudgetTemplate)
        reapplySettings();
    if (hooks_.openLoanList) {
        const QList<LoanEntry> loans = hooks_.openLoanList();
        sectionBar_->setLoans(loans);
        loanCount_ = int(loans.size());
    }
    settings.initFrame = FrameId::BudgetTemplate;
    const bool wasBudget = active_.id == FrameId::BudgetTemplate && attached_ == frames_.value(FrameId::BudgetTemplate);
    showSection(FrameId::BudgetTemplate);
    // Already the budget: it was not switched to, so it reads the new database here.
    if (wasBudget) {
        reapplySettings();
        if (active_.activateHandler)
            active_.activateHandler();
        active_.deactivateHandler = [target = attached_] { target->deactivate(); };
    }
    setCaptionForFrame(active_.id);
}
