#pragma once
#include <QFrame>

class QAction;
class QToolButton;
class QHBoxLayout;

// Base of every section shown in the main window. The top strip holds the section's command
// buttons followed by "Export to Excel" and "Open Calculator"; the bottom strip holds its check
// boxes and totals. The frame id is the section's identity (7 accounts, 8 transactions, ...).
class TChildFrame : public QFrame
{
    Q_OBJECT
public:
    TChildFrame(int frameId, QWidget* parent = nullptr);

    int frameId() const { return frameId_; }

    // Called by the main window when the section is shown and left. The base versions run the
    // common steps (settings "Init Frame", status panels, rounding text, caption, category-list
    // refresh, the periodic update check); sections override and call the base first.
    virtual void activate();
    virtual void deactivate();
    // Asked before the section is left (another section, Back or Forward, closing the program):
    // the pending row of every grid of the frame is stored. A row that is refused keeps the user
    // on it (the refusal has shown its message) and the answer is false; nothing typed is lost.
    virtual bool canLeave();

    // The section's area between the strips.
    QWidget* body() const { return body_; }
    QHBoxLayout* commandLayout() const { return commandLayout_; } // left part of the top strip
    QHBoxLayout* bottomLayout() const { return bottomLayout_; }
    QWidget* topStrip() const { return topStrip_; }
    QWidget* bottomStrip() const { return bottomStrip_; }
    // Adds a command button for an action to the top strip.
    QToolButton* addCommandButton(QAction* action);

    QToolButton* excelButton() const { return bExcel_; }
    QToolButton* calcButton() const { return bCalc_; }

    // The rounding setting that decides "Rounding: ON" for a section: "Round Amounts Mortgage"
    // for loans (15), "Round Amounts Net" for net worth (16), "Round Amounts Savings" for the
    // savings dashboards (17, 18), "Round Amounts" for every other section.
    static int roundingSettingFor(int frameId);
    // The "Check Updates Count" value at which a section activation starts the update check.
    static constexpr int UpdateCheckCount = 9;

    static constexpr int TopStripHeight = 42;
    static constexpr int BottomStripHeight = 41;
    static constexpr int StripButtonWidth = 39;
    static constexpr int StripButtonHeight = 40;

signals:
    void activated(int frameId);

private:
    QToolButton* makeStripButton(const QString& name, const QString& hint, const QIcon& icon);

    int frameId_;
    QWidget* topStrip_ = nullptr;
    QWidget* bottomStrip_ = nullptr;
    QWidget* body_ = nullptr;
    QHBoxLayout* commandLayout_ = nullptr;
    QHBoxLayout* bottomLayout_ = nullptr;
    QToolButton* bExcel_ = nullptr;
    QToolButton* bCalc_ = nullptr;
};

// Hides the Edit menu and both View menus (sections without commands call it on activation).
void HideSectionMenus();
