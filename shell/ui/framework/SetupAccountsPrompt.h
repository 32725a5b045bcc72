#pragma once
#include <QLabel>

class QTimer;

// Shown in place of a section's grid while no account is set up: it appears at the first tick
// of its timer and, from the eighth tick on, blinks.
class SetupAccountsPrompt : public QLabel
{
    Q_OBJECT
public:
    explicit SetupAccountsPrompt(QWidget* parent = nullptr);

    void start();
    void stop();
    bool running() const;
    // One tick of the timer (the timer calls it; tests may too).
    void tick();

    static constexpr int BlinkFromTick = 8;
    static constexpr int TickInterval = 500;

private:
    QTimer* timer_;
    int ticks_ = 0;
};
