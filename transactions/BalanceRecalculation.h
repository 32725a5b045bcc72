#pragma once
#include <QObject>
#include <QStringList>

class QTimer;
class RegisterPosition;
struct PostingContext;

// The recalculation of the stored running balances. Edits only mark what must be recomputed
// (ProcessState and the rows' TRRECALC marks); a run executes the database procedures the marks
// ask for and clears them, and only a completed run clears them. With automatic recalculation off
// the timer tiRecalcBalances runs it: its first tick (5 s) defers the run to 30 minutes, so that a
// series of edits costs one run; switching automatic recalculation on runs at once.
class BalanceRecalculation : public QObject
{
    Q_OBJECT
public:
    static constexpr int NormalInterval = 5000;
    static constexpr int DeferredInterval = 1800000;
    static const QString WaitText;
    static const QString StatusText;

    BalanceRecalculation(PostingContext& context, RegisterPosition& position);

    QTimer* tiRecalcBalances() const { return timer_; }

    // The procedures a run would execute now, in order: TRANSACTIONS_RECALC_DELETE when a date
    // changed, then the full recalculation when a date or budget category changed, else the light
    // one.
    QStringList plannedProcedures() const;

    // The run (also the timer's handler). Returns at once during a bulk operation, while the
    // register or the forecast is being edited, and when nothing is pending; the timer's first
    // tick defers. Otherwise it shows the wait window when the database says the run is long,
    // runs the procedures, re-reads the register and the forecast keeping their places and clears
    // the marks. Returns true when it ran.
    bool recalculateBalancesNow();

    // The register's check box "Auto-Recalculate Formulas": on runs at once and stops the timer,
    // off starts the timer at its normal interval.
    void setAutoRecalc(bool on);

private:
    PostingContext& context_;
    RegisterPosition& position_;
    QTimer* timer_;
};
