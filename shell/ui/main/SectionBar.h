#pragma once
#include "shell/ui/main/MainActions.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QToolButton;
class QVBoxLayout;

// A loan as its section-bar button shows it.
struct LoanEntry
{
    int id = 0;
    QString name;
    int order = 1; // picks one of four icons
};

// The left side of the main window: Back and Forward, then the collapsible groups "Setup",
// "Transactions", "Dashboards", "Loans" and "Extra", one open at a time. A group's buttons are
// made the first time it opens, with the section switches of that moment; the buttons of a
// group form one radio set.
class SectionBar : public QWidget
{
    Q_OBJECT
public:
    SectionBar(const MainActions& actions, QWidget* parent = nullptr);

    // Opens a group (creating its buttons on first use) and closes the one open before.
    void openGroup(int tag);
    int openedGroup() const { return opened_; }
    bool hasButtonFrame(int tag) const;
    // A hidden group also hides its buttons.
    void setGroupVisible(int tag, bool visible);
    bool isGroupVisible(int tag) const;
    QAbstractButton* groupHeader(int tag) const;

    // The button of a section command; nullptr until its group's buttons exist.
    QAbstractButton* button(MainAction command) const;
    // Presses the command's button without running it. For Mortgage: the first loan button,
    // when one exists and is not pressed yet.
    void pressButton(MainAction command);

    // Loans: the list the Loans group shows. Buttons follow at once when they exist.
    void setLoans(const QList<LoanEntry>& loans);
    void addLoan(const LoanEntry& loan);
    // A loan renamed or given another type: its button's caption and picture follow.
    void updateLoan(const LoanEntry& loan);
    // A deleted loan's button goes.
    void removeLoan(int loanId);
    const QList<LoanEntry>& loans() const { return loans_; }
    QList<QAbstractButton*> loanButtons() const;
    int pressedLoan() const; // id of the pressed loan button, 0 when none
    void pressLoan(int loanId);

    // Forgets every group's buttons so that they are made again with the switches of now;
    // the open group gets its buttons at once.
    void rebuild();

signals:
    void loanChosen(int loanId);

private:
    struct Group
    {
        int tag = 0;
        QString caption;
        QList<MainAction> commands;
        QToolButton* header = nullptr;
        QWidget* holder = nullptr; // always present; holds the button frame once made
        QWidget* frame = nullptr;
        QButtonGroup* radio = nullptr;
        QHash<MainAction, QToolButton*> buttons;
        QList<QToolButton*> loanButtons;
        bool visible = true;
    };

    Group* group(int tag);
    const Group* group(int tag) const;
    void createButtonFrame(Group& g);
    QToolButton* addSectionButton(Group& g, MainAction command, bool visible);
    QToolButton* addLoanButton(Group& g, const LoanEntry& loan, int insertAt);
    void resizeLoanFrame(Group& g);
    void updateHeaders();

    const MainActions& actions_;
    QVBoxLayout* layout_ = nullptr;
    QList<Group> groups_;
    QList<LoanEntry> loans_;
    int opened_ = 0;
};
