#pragma once
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

// Runs a piece of work once, right after a widget's next paint, so that a screen shows before
// slower work fills in the rest; a widget that is not painted meanwhile (hidden, or covered)
// gets the work after a short while all the same. Destroying the returned object cancels it.
class AfterNextPaint : public QObject
{
    Q_OBJECT
public:
    static constexpr int FallbackMilliseconds = 250;
    static AfterNextPaint* run(QWidget* widget, std::function<void()> work,
                               int fallbackMilliseconds = FallbackMilliseconds);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AfterNextPaint(QWidget* widget, std::function<void()> work);
    void fire();

    std::function<void()> work_;
    bool done_ = false;
};
