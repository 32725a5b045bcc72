/*
 * Builds a section frame from three stacked parts: a fixed-height top strip, a stretching body and
 * a fixed-height bottom strip. The top strip holds section command buttons in a nested layout on
 * the left, then a stretch, then the export and calculator buttons, each followed by a bevel.
 * activate writes the shown frame to the settings, resets the status panels and runs the hook
 * steps before emitting activated. canLeave walks the frame's grids, posts the pending row of each
 * distinct record set and stops at the first refusal.
 */
#include "shell/ui/framework/ChildFrame.h"

#include "shell/Settings.h"
#include "shell/ui/ShellHost.h"
#include "shell/ui/framework/DesktopCalculator.h"
#include "shell/ui/framework/FrameworkHooks.h"
#include "shell/ui/framework/Messages.h"
#include "shell/ui/grid/GridExport.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "store/dataset/RecordSet.h"

#include <QAction>
#include <QHBoxLayout>
#include <QSet>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A sunken vertical line that separates the buttons on the right side of the top strip.
QFrame* bevel(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// A panel with a fixed height and the button background colour; the object name lets sections and
// style sheets find it.
QWidget* strip(const QString& name, int height, QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFixedHeight(height);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    panel->setBackgroundRole(QPalette::Button); // drawn like a toolbar
    return panel;
}

} // namespace

TChildFrame::TChildFrame(int frameId, QWidget* parent) : QFrame(parent), frameId_(frameId)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    topStrip_ = strip(QStringLiteral("tbChild"), TopStripHeight, this);
    auto* top = new QHBoxLayout(topStrip_);
    top->setContentsMargins(2, 1, 2, 1);
    top->setSpacing(2);
    // Nested inside the strip's layout ahead of the stretch, so command buttons added later line
    // up on the left while export and calculator stay pinned to the right.
    commandLayout_ = new QHBoxLayout;
    commandLayout_->setSpacing(2);
    top->addLayout(commandLayout_);
    top->addStretch(1);
    bExcel_ = makeStripButton(QStringLiteral("bExcel"), tr("Export to Excel"),
                              QIcon::fromTheme(QStringLiteral("x-office-spreadsheet"),
                                               style()->standardIcon(QStyle::SP_DialogSaveButton)));
    top->addWidget(bExcel_);
    top->addWidget(bevel(topStrip_));
    bCalc_ = makeStripButton(QStringLiteral("bCalc"), tr("Open Calculator"),
                             QIcon::fromTheme(QStringLiteral("accessories-calculator"),
                                              style()->standardIcon(QStyle::SP_ComputerIcon)));
    top->addWidget(bCalc_);
    top->addWidget(bevel(topStrip_));
    connect(bExcel_, &QToolButton::clicked, this, [] { ExportGridToExcel(); });
    connect(bCalc_, &QToolButton::clicked, this, [] { DesktopCalculator::open(); });

    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("body"));

    bottomStrip_ = strip(QStringLiteral("pBottom"), BottomStripHeight, this);
    bottomLayout_ = new QHBoxLayout(bottomStrip_);
    bottomLayout_->setContentsMargins(4, 2, 4, 2);

    layout->addWidget(topStrip_);
    // Only the body gets a stretch factor, so the two strips keep their fixed heights and the body
    // takes all remaining space.
    layout->addWidget(body_, 1);
    layout->addWidget(bottomStrip_);
}

QToolButton* TChildFrame::makeStripButton(const QString& name, const QString& hint, const QIcon& icon)
{
    auto* button = new QToolButton(topStrip_);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setIcon(icon);
    button->setIconSize(QSize(32, 32));
    button->setAutoRaise(true);
    button->setFixedSize(StripButtonWidth, StripButtonHeight);
    button->setFocusPolicy(Qt::NoFocus); // the grid keeps the focus, so the export finds it
    return button;
}

// The button takes its icon, tooltip and enabled state from the action. Only its height is fixed,
// so its width follows the icon.
QToolButton* TChildFrame::addCommandButton(QAction* action)
{
    auto* button = new QToolButton(topStrip_);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setIconSize(QSize(32, 32));
    button->setFixedHeight(StripButtonHeight);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setFocusPolicy(Qt::NoFocus);
    commandLayout_->addWidget(button);
    return button;
}

// A non-zero value means rounding is on. For example, frame 17 reads roundAmountsSavings, and
// frame 7 falls to the default and reads roundAmounts.
int TChildFrame::roundingSettingFor(int frameId)
{
    const Settings& settings = Settings::instance();
    switch (frameId) {
    case 15:
        return settings.roundAmountsMortgage;
    case 16:
        return settings.roundAmountsNet;
    case 17:
    case 18:
        return settings.roundAmountsSavings;
    default:
        return settings.roundAmounts;
    }
}

void TChildFrame::activate()
{
    Settings& settings = Settings::instance();
    // Records the section now shown in the "Init Frame" setting.
    settings.initFrame = frameId_;

    // Without a host the status and caption steps are skipped, but the hooks below still run.
    if (ShellHost* host = ShellHost::instance()) {
        host->setStatusText(1, QString());
        host->setStatusText(2, QString());
        // Panel 0 carries the rounding state; panels 1 and 2 are cleared for the section to fill.
        host->setStatusText(0, roundingSettingFor(frameId_) != 0 ? tr("Rounding: ON") : QString());
        host->setCaptionForFrame(frameId_);
    }

    if (FrameworkHooks::refreshCategoryListsIfPending)
        FrameworkHooks::refreshCategoryListsIfPending();

    // Starts only when the count equals 9 exactly, the hook is filled, and no check has started in
    // this run. The flag is raised and the count reset to 0 before the call, so an activation
    // during the check cannot start a second one.
    if (!FrameworkHooks::updateCheckStarted && settings.checkUpdatesCount == UpdateCheckCount &&
        FrameworkHooks::startAutomaticUpdateCheck) {
        FrameworkHooks::updateCheckStarted = true;
        settings.checkUpdatesCount = 0;
        FrameworkHooks::startAutomaticUpdateCheck();
    }
    // Emitted last, after all the common steps, so listeners see the updated settings and status.
    emit activated(frameId_);
}

// Clears only panels 1 and 2; the next activate rewrites panel 0.
void TChildFrame::deactivate()
{
    if (ShellHost* host = ShellHost::instance()) {
        host->setStatusText(1, QString());
        host->setStatusText(2, QString());
    }
}

bool TChildFrame::canLeave()
{
    // Several grids can share one record set, and this set makes sure each is posted only once.
    QSet<RecordSet*> done;
    for (TallicorGrid* grid : findChildren<TallicorGrid*>()) {
        RecordSet* records = grid->recordSet();
        if (!records || done.contains(records))
            continue;
        done.insert(records);
        if (!records->isEditing())
            continue;
        // Uses the posting rules when they are hooked in, and otherwise posts directly. A throw is
        // reported here, and the editing state below then decides the answer.
        try {
            if (FrameworkHooks::postPendingRow)
                FrameworkHooks::postPendingRow(*records);
            else
                records->post();
        } catch (...) {
            ShowEscapedError(std::current_exception());
        }
        // Still editing after the post means it was refused. The grids not yet visited are left
        // unposted.
        if (records->isEditing()) {
            // Refused: the user stays on the row to correct it.
            if (grid->isVisible())
                grid->setFocus();
            return false;
        }
    }
    return true;
}

// Does nothing when there is no host.
void HideSectionMenus()
{
    if (ShellHost* host = ShellHost::instance())
        host->hideSectionMenus();
}
