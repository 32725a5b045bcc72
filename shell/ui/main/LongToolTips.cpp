/*
 * Reshows a watched widget's own tooltip at the event's position for DisplayMs milliseconds,
 * instead of letting the platform show it with its default timeout.
 */
#include "shell/ui/main/LongToolTips.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

LongToolTips::LongToolTips(QObject* parent)
    : QObject(parent)
{
}

bool LongToolTips::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->toolTip().isEmpty())
        return false;
    const auto* help = static_cast<QHelpEvent*>(event);
    QToolTip::showText(help->globalPos(), widget->toolTip(), widget, {}, DisplayMs);
    // Returning true consumes the event, so the default tooltip handling does not show the same
    // text again with the short timeout.
    return true;
}
