/*
 * Runs a callback once, just after a widget's next paint or after a timeout if no paint comes
 * first. The object is a child of the widget, watches it through an event filter, and deletes
 * itself once it fires.
 */
#include "shell/ui/framework/AfterNextPaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

AfterNextPaint::AfterNextPaint(QWidget* widget, std::function<void()> work)
    : QObject(widget), work_(std::move(work))
{
    widget->installEventFilter(this);
}

AfterNextPaint* AfterNextPaint::run(QWidget* widget, std::function<void()> work, int fallbackMilliseconds)
{
    auto* waiting = new AfterNextPaint(widget, std::move(work));
    // The timer is bound to this object, so deleting the object also cancels the fallback.
    QTimer::singleShot(fallbackMilliseconds, waiting, &AfterNextPaint::fire);
    return waiting;
}

bool AfterNextPaint::eventFilter(QObject* watched, QEvent* event)
{
    // Not inside the paint itself: once the picture is on screen.
    if (event->type() == QEvent::Paint && !done_)
        QTimer::singleShot(0, this, &AfterNextPaint::fire);
    return QObject::eventFilter(watched, event);
}

void AfterNextPaint::fire()
{
    if (done_)
        return;
    // Set before the work runs, so a later paint or the fallback timer cannot run it a second
    // time.
    done_ = true;
    deleteLater();
    if (work_)
        work_();
}
