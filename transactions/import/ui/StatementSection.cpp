/*
 * Registers the Statement Import frame's factory with the section catalog and keeps the most
 * recently created frame, so frame() can reach it until it is destroyed.
 */
#include "StatementSection.h"

#include "StatementFrame.h"
#include "shell/ui/main/MainFormHooks.h"
#include "shell/ui/main/SectionCatalog.h"

#include <QPointer>

namespace StatementSection {

namespace {

QPointer<TStatementFrame>& current()
{
    // A guarded pointer that turns null when the frame is deleted, so frame() then returns
    // nullptr.
    static QPointer<TStatementFrame> frame;
    return frame;
}

} // namespace

TStatementFrame* frame()
{
    return current().data();
}

void install(MainFormHooks&)
{
    SectionCatalog::setFactory(TStatementFrame::FrameId, [](QWidget* parent) -> TChildFrame* {
        auto* frame = new TStatementFrame(parent);
        // Each new frame replaces the previous one as the current frame.
        current() = frame;
        return frame;
    });
}

} // namespace StatementSection
