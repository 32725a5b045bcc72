/*
 * Plugs the loans frame into the main window. The section catalog's factory creates the frame, and
 * a guarded pointer remembers the most recent one. Each main window hook reaches that frame
 * through frame(). When no frame exists, every hook does nothing or returns an empty result.
 */
#include "loans/ui/LoansSection.h"

#include "loans/ui/MortgagesFrame.h"
#include "shell/ui/main/MainFormHooks.h"
#include "shell/ui/main/SectionCatalog.h"

#include <QPointer>

namespace LoansSection {

namespace {

QPointer<TMortgagesFrame>& current()
{
    // QPointer turns null when the frame is destroyed, so the hooks never call into a deleted
    // frame.
    static QPointer<TMortgagesFrame> frame;
    return frame;
}

LoanEntry entryOf(const LoanList::Item& item)
{
    return {item.id, item.name, item.type};
}

} // namespace

TMortgagesFrame* frame()
{
    return current().data();
}

void install(MainFormHooks& hooks)
{
    // Each frame the factory creates replaces the remembered one.
    SectionCatalog::setFactory(TMortgagesFrame::FrameId, [](QWidget* parent) -> TChildFrame* {
        auto* frame = new TMortgagesFrame(parent);
        current() = frame;
        return frame;
    });
    hooks.openLoanList = []() -> QList<LoanEntry> {
        QList<LoanEntry> out;
        if (TMortgagesFrame* f = frame())
            for (const LoanList::Item& item : f->openLoanList())
                out.append(entryOf(item));
        return out;
    };
    hooks.insertLoan = []() -> std::optional<LoanEntry> {
        TMortgagesFrame* f = frame();
        // No loan can be added until the loan list is open. Without a frame, or with a closed
        // list, the hook gives no entry.
        if (!f || !f->loans().isOpen())
            return std::nullopt;
        f->loans().insertLoan();
        // The entry returned is whatever loan is current after insertLoan.
        return entryOf(f->loans().current());
    };
    hooks.loanAdded = [](int loanId) {
        if (TMortgagesFrame* f = frame())
            f->loanAdded(loanId);
    };
    hooks.positionLoanList = [](int loanId) {
        if (TMortgagesFrame* f = frame())
            f->selectLoan(loanId);
    };
    hooks.lastLoanId = []() {
        TMortgagesFrame* f = frame();
        // A missing frame reports 0 as the last id.
        return f ? f->loans().lastId() : 0;
    };
    hooks.reapplySection[TMortgagesFrame::FrameId] = [](TChildFrame*) {
        if (TMortgagesFrame* f = frame())
            f->applySettings();
    };
}

} // namespace LoansSection
