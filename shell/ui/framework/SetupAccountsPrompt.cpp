/*
 * A bold, enlarged, centred and word-wrapped label driven by its own timer. start resets the tick
 * count and starts the timer, each timeout runs tick, and stop halts the timer and hides the
 * label.
 */
#include "shell/ui/framework/SetupAccountsPrompt.h"

#include <QTimer>

SetupAccountsPrompt::SetupAccountsPrompt(QWidget* parent)
    : QLabel(tr("There are no accounts yet.\nAdd your bank and cash accounts and your credit cards under "
                "Setup -> Accounts first."),
             parent),
      timer_(new QTimer(this))
{
    setObjectName(QStringLiteral("imgSetupAccounts"));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    QFont font = this->font();
    font.setPointSize(font.pointSize() + 4);
    font.setBold(true);
    setFont(font);
    timer_->setInterval(TickInterval);
    connect(timer_, &QTimer::timeout, this, &SetupAccountsPrompt::tick);
    // Starts hidden, so nothing shows before the first tick.
    QLabel::setVisible(false);
}

void SetupAccountsPrompt::start()
{
    ticks_ = 0;
    timer_->start();
}

void SetupAccountsPrompt::stop()
{
    timer_->stop();
    hide();
}

bool SetupAccountsPrompt::running() const
{
    return timer_->isActive();
}

void SetupAccountsPrompt::tick()
{
    ++ticks_;
    // With the 500 ms interval the label appears at tick 1 and stays shown through tick 7. From
    // tick 8, about 4 s after start, each tick toggles visibility, which makes a 1 s blink cycle.
    if (ticks_ == 1)
        show();
    else if (ticks_ >= BlinkFromTick)
        setVisible(isHidden());
}
