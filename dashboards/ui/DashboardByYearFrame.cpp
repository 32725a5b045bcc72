/*
 * Sets up the shared savings frame to show years and adds "Year to Date" and "Full Year" radio
 * buttons in front of the bottom controls. The choice is stored in Settings, copied onto the
 * buttons at activate, and read back by options() whenever the base frame builds the dashboard.
 * The first year is worked out once from the earliest posted transaction and then kept in
 * firstYear_.
 */
#include "dashboards/ui/DashboardByYearFrame.h"

#include "shell/ParamList.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "store/DataModule.h"

#include <QHBoxLayout>
#include <QRadioButton>

TDashboardByYearFrame::TDashboardByYearFrame(QWidget* parent)
    : TSavingsFrame(FrameId, SavingsDashboard::Span::Years, parent)
{
    rbYearToDate_ = new QRadioButton(tr("Year to Date"), bottomControls());
    rbYearToDate_->setObjectName(QStringLiteral("rbYearToDate"));
    rbFullYear_ = new QRadioButton(tr("Full Year"), bottomControls());
    rbFullYear_->setObjectName(QStringLiteral("rbFullYear"));
    // Each insertion goes to position 0, so inserting Full Year first leaves Year to Date
    // leftmost.
    bottomLayout()->insertWidget(0, rbFullYear_);
    bottomLayout()->insertWidget(0, rbYearToDate_);
    for (QRadioButton* b : {rbYearToDate_, rbFullYear_}) {
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QRadioButton::clicked, this, [this] {
            // The setting is written before onOptionClicked, so the rebuild that follows already
            // sees the new choice.
            Settings::instance().yearToDateOnSavingsDashboard = rbYearToDate_->isChecked();
            onOptionClicked();
        });
    }
}

void TDashboardByYearFrame::activate()
{
    {
        // The signals are blocked so that setting the buttons does not run the click handlers. The
        // buttons are set before the base activate, because options() reads rbYearToDate_ during
        // the load.
        const QSignalBlocker a(rbYearToDate_);
        const QSignalBlocker b(rbFullYear_);
        const bool ytd = Settings::instance().yearToDateOnSavingsDashboard;
        rbYearToDate_->setChecked(ytd);
        rbFullYear_->setChecked(!ytd);
    }
    TSavingsFrame::activate();
}

int TDashboardByYearFrame::startYear()
{
    // Zero means not worked out yet. After that, the cached value or a chosen year is returned
    // unchanged.
    if (firstYear_ == 0) {
        // Today's calendar year is the fallback when there is no data module, no posted
        // transaction, or the query fails inside runGuarded.
        firstYear_ = today().year();
        if (Tdm* module = dm()) {
            TallicorGrid::runGuarded([&] {
                const QVariant first =
                    module->selectOne(QStringLiteral("SELECT MIN(TRDATE) AS FIRST_DATE FROM TRANSACTIONS WHERE TRST = '1'"))
                        .value(QStringLiteral("FIRST_DATE"));
                // the fiscal year of the earliest posted transaction
                if (first.isValid() && !first.isNull())
                    firstYear_ = FiscalCalendar(ParamList::instance().yearBegins()).fiscalYearOf(first.toDate());
            });
        }
    }
    return firstYear_;
}

void TDashboardByYearFrame::yearChosen(int year)
{
    // The chosen year becomes the new first year for as long as the program runs.
    firstYear_ = year; // marks nothing else stale
}

bool& TDashboardByYearFrame::staleMark()
{
    return ProcessState::instance().DashByYearStale;
}

int& TDashboardByYearFrame::expandSetting()
{
    return Settings::instance().savingsByYearExpandedState;
}

SavingsDashboard::Options TDashboardByYearFrame::options() const
{
    SavingsDashboard::Options o = TSavingsFrame::options();
    // The base options are kept and only the year-to-date flag is taken from the button.
    o.yearToDate = rbYearToDate_->isChecked();
    return o;
}
