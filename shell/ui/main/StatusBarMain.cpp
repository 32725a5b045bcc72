/*
 * Lays out the main window's status bar as three sunken label panels whose fixed widths are
 * recomputed from the bar's width on every resize.
 */
#include "shell/ui/main/StatusBarMain.h"

#include <QLabel>

StatusBarMain::StatusBarMain(QWidget* parent)
    : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBarMain"));
    setSizeGripEnabled(false);
    for (int i = 0; i < PanelCount; ++i) {
        panels_[i] = new QLabel(this);
        panels_[i]->setObjectName(QStringLiteral("panel%1").arg(i));
        panels_[i]->setFrameShape(QFrame::StyledPanel);
        panels_[i]->setFrameShadow(QFrame::Sunken);
        panels_[i]->setMinimumWidth(0);
        // Only the last panel has stretch factor 1, so it takes whatever panels 0 and 1 leave.
        addPermanentWidget(panels_[i], i == PanelCount - 1 ? 1 : 0);
    }
    layoutPanels();
}

void StatusBarMain::setPanelText(int index, const QString& text)
{
    if (QLabel* label = panel(index))
        label->setText(text);
}

QString StatusBarMain::panelText(int index) const
{
    const QLabel* label = panel(index);
    return label ? label->text() : QString();
}

QLabel* StatusBarMain::panel(int index) const
{
    // An out-of-range index gives null, which setPanelText ignores and panelText turns into an
    // empty string.
    return index >= 0 && index < PanelCount ? panels_[index] : nullptr;
}

void StatusBarMain::resizeEvent(QResizeEvent* event)
{
    QStatusBar::resizeEvent(event);
    layoutPanels();
}

void StatusBarMain::layoutPanels()
{
    // Integer division: a bar 1001 pixels wide gives panel 0 500 pixels and panel 1 250.
    panels_[0]->setFixedWidth(width() / 2);
    panels_[1]->setFixedWidth(width() / 4);
}
