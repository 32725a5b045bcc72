/*
 * Runs the database's balance recalculation when ProcessState marks ask for it, either when called
 * directly or from the tiRecalcBalances timer. A run first checks its guards and lets the first
 * timer tick only lengthen the interval. Inside a RunScope it may show the wait window, executes
 * plannedProcedures in order, re-reads the register and forecast through RegisterPosition, and
 * then clears the marks. The marks are cleared only after the scope closes without an exception,
 * so a failed procedure leaves them set for the next run.
 */
#include "transactions/BalanceRecalculation.h"

#include "shell/ProcessState.h"
#include "store/DataModule.h"
#include "store/dataset/Dataset.h"
#include "store/db/DbError.h"
#include "transactions/PostingContext.h"
#include "transactions/RegisterPosition.h"

#include <QTimer>

const QString BalanceRecalculation::WaitText = QStringLiteral("Recalculating Formulas... This may take a few minutes");
const QString BalanceRecalculation::StatusText = QStringLiteral("Recalculating Formulas...");

namespace {

// Index of the status panel that shows the recalculation text while the wait window is up.
constexpr int WaitStatusPanel = 2;

// Closes the wait window and restores the cursor on every way out of a run.
class RunScope
{
public:
    // The cursor is made busy on entry and restored in the destructor, so an exception thrown
    // inside the run still restores it.
    explicit RunScope(const ModuleHooks& hooks) : hooks_(hooks) { hooks_.busy(true); }
    ~RunScope()
    {
        // The wait window and the status panel are cleared only when showWait was called.
        if (waitShown_) {
            if (hooks_.closeWait)
                hooks_.closeWait();
            hooks_.status(WaitStatusPanel, QString());
        }
        hooks_.busy(false);
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

    void showWait()
    {
        waitShown_ = true;
        if (hooks_.showWait)
            hooks_.showWait(BalanceRecalculation::WaitText);
        hooks_.status(WaitStatusPanel, BalanceRecalculation::StatusText);
    }

private:
    const ModuleHooks& hooks_;
    bool waitShown_ = false;
};

} // namespace

BalanceRecalculation::BalanceRecalculation(PostingContext& context, RegisterPosition& position)
    : context_(context), position_(position), timer_(new QTimer(this))
{
    timer_->setObjectName(QStringLiteral("tiRecalcBalances"));
    timer_->setInterval(NormalInterval);
    // A tick runs between window messages: nothing may escape into the event loop.
    connect(timer_, &QTimer::timeout, this, [this] {
        // A tick cannot let exceptions out: SilentAbort is dropped without a message, and DbError
        // is reported through the hooks' error.
        try {
            recalculateBalancesNow();
        } catch (const SilentAbort&) {
        } catch (const DbError& error) {
            context_.hooks().error(error.text());
        }
    });
}

QStringList BalanceRecalculation::plannedProcedures() const
{
    const ProcessState& marks = ProcessState::instance();
    QStringList procedures;
    // A run has at most two procedures: optionally the delete, then exactly one of the full and
    // the light recalculation.
    if (marks.RecalcCleanupRequested)
        procedures << QStringLiteral("TRANSACTIONS_RECALC_DELETE");
    procedures << (marks.FullRecalcRequested ? QStringLiteral("RECALCULATERANSACTIONBALANCES")
                                             : QStringLiteral("RECALCULATE_TR_BALANCES_SOFT"));
    return procedures;
}

bool BalanceRecalculation::recalculateBalancesNow()
{
    ProcessState& marks = ProcessState::instance();
    Tdm& module = context_.module;
    Dataset* actual = module.qTransactions();
    Dataset* forecast = module.qFutureTransactions();
    // Never nested inside the data module's event pump: a timer there would recalculate in the
    // middle of the post that is pumping.
    if (marks.BulkOperation || marks.insideEventPump() || (actual && actual->isEditing()) ||
        (forecast && forecast->isEditing()) ||
        (!marks.ActualRecalcPending && !marks.ForecastRecalcPending))
        return false;
    // Deferral example: the first tick, after 5000 ms, finds the interval still at NormalInterval,
    // sets it to 1800000 and returns; the next tick, 30 minutes later, runs. A direct call while
    // the timer is stopped runs at once.
    if (timer_->isActive() && timer_->interval() == NormalInterval) {
        timer_->setInterval(DeferredInterval);
        return false;
    }

    {
        RunScope run(context_.hooks());
        if (!marks.startingUp) {
            // LONG_RECALCULATION with PSOFT 0 reports through PEXISTS whether the run will be
            // long; the query is skipped during start-up, so no wait window appears then.
            const QVariantMap answer =
                module.executeProcedure(QStringLiteral("LONG_RECALCULATION"), {{QStringLiteral("PSOFT"), 0}});
            if (answer.value(QStringLiteral("PEXISTS")).toInt() == 1)
                run.showWait();
        }
        for (const QString& procedure : plannedProcedures())
            module.executeProcedure(procedure);
        // The register is re-read only when actual transactions were pending; the forecast is
        // always re-read.
        if (marks.ActualRecalcPending)
            position_.refreshKeepingPosition(actual, false);
        position_.refreshKeepingPosition(forecast, true);
    }
    // Reached only when the scope closed without an exception.
    marks.ActualRecalcPending = marks.ForecastRecalcPending = false;
    marks.FullRecalcRequested = marks.RecalcCleanupRequested = false;
    // Back to 5000 ms, so the next series of edits gets its own single deferral.
    if (timer_->isActive())
        timer_->setInterval(NormalInterval);
    return true;
}

void BalanceRecalculation::setAutoRecalc(bool on)
{
    ProcessState::instance().AutoRecalc = on;
    if (on) {
        timer_->stop();
        // The interval is reset even though the timer is stopped; the immediate run still obeys
        // every guard of recalculateBalancesNow.
        timer_->setInterval(NormalInterval);
        recalculateBalancesNow();
    } else {
        // start also replaces a deferred 30-minute interval with the normal one.
        timer_->start(NormalInterval);
    }
}
