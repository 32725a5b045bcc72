#pragma once
#include <QStatusBar>

class QLabel;

// The three panels of the main window's status bar: 0 the rounding note, 1 section
// information, 2 selection sums and progress texts. Panel 0 takes half of the width and
// panel 1 a quarter.
class StatusBarMain : public QStatusBar
{
    Q_OBJECT
public:
    static constexpr int PanelCount = 3;

    explicit StatusBarMain(QWidget* parent = nullptr);

    void setPanelText(int panel, const QString& text);
    QString panelText(int panel) const;
    QLabel* panel(int index) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutPanels();

    QLabel* panels_[PanelCount] = {};
};
