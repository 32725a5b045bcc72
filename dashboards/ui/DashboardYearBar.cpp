/*
 * Builds the year selector at the start of a frame's top strip: a label, a combo box and "<" / ">"
 * tool buttons. The buttons only move the combo's current index, one step at a time, so every year
 * change reaches the frame through the combo's own signal.
 */
#include "dashboards/ui/DashboardYearBar.h"

#include "shell/ui/framework/ChildFrame.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

QToolButton* DashboardYearBar::addButton(TChildFrame* frame, const QString& name, const QString& text)
{
    auto* button = new QToolButton(frame->topStrip());
    button->setObjectName(name);
    button->setText(text);
    button->setFocusPolicy(Qt::NoFocus);
    frame->commandLayout()->addWidget(button);
    return button;
}

QComboBox* DashboardYearBar::add(TChildFrame* frame)
{
    // The widgets are added to the command layout in order, so they appear as "Year", the list,
    // "<", ">" ahead of anything the frame adds later.
    frame->commandLayout()->addWidget(new QLabel(QObject::tr("Year"), frame->topStrip()));
    auto* years = new QComboBox(frame->topStrip());
    years->setObjectName(QStringLiteral("cbYear"));
    frame->commandLayout()->addWidget(years);
    // "<" stops at index 0 and ">" stops at the last item, so an empty list or an end of the list
    // leaves the index as it is.
    QObject::connect(addButton(frame, QStringLiteral("bPrevYear"), QStringLiteral("<")), &QToolButton::clicked, years,
                     [years] {
                         if (years->currentIndex() > 0)
                             years->setCurrentIndex(years->currentIndex() - 1);
                     });
    QObject::connect(addButton(frame, QStringLiteral("bNextYear"), QStringLiteral(">")), &QToolButton::clicked, years,
                     [years] {
                         if (years->currentIndex() + 1 < years->count())
                             years->setCurrentIndex(years->currentIndex() + 1);
                     });
    return years;
}
