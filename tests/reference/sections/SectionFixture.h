#pragma once
// A data module on a fresh database, a main-window stand-in that records the Edit menu slots and
// the status panels, and a window in which a section frame is shown and activated as the main
// window would (re-apply step, then activation).
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "shell/ui/framework/ChildFrame.h"
#include "tests/shell/ui/framework/UiTestSupport.h"
#include "tests/transactions/ModuleFixture.h"

#include <QAction>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

class SectionHost : public RecordingShellHost
{
public:
    struct Slot
    {
        QPointer<QAction> command;
        bool withIcon = true;
    };
    void bindEditSlot(int slot, QAction* command, bool withIcon) override { editSlots[slot] = Slot{command, withIcon}; }
    void showEditMenu(bool visible) override { editMenuShown = visible; }
    void setViewMenuCommands(const QList<QAction*>& commands) override
    {
        viewCommands = commands;
        viewMenuSet = true;
    }

    QMap<int, Slot> editSlots;
    bool editMenuShown = false;
    bool viewMenuSet = false;
    QList<QAction*> viewCommands;
};

class SectionFixture : public ModuleFixture
{
protected:
    void SetUp() override
    {
        ModuleFixture::SetUp();
        Settings& s = Settings::instance();
        s.confirmDelete = true;
        s.accountGroups = true;
        s.accountGroup = 0;
        s.showCreditCards = true;
        s.syncEmail.clear();
        s.highlightImbalancedTransfers = true;
        s.gridPositionRecurringTRID = 0;
        ProcessState::instance().demoMode = false;
    }

    void TearDown() override
    {
        window.reset();
        ModuleFixture::TearDown();
    }

    // Shows the frame in a window of its own next to a line edit that can take the focus, runs
    // the section's re-apply step and activates it.
    template <typename Frame>
    Frame* showFrame()
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        elsewhere = new QLineEdit(window.get());
        layout->addWidget(elsewhere);
        auto* frame = new Frame(window.get());
        layout->addWidget(frame, 1);
        window->resize(1000, 700);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        frame->applyLayout();
        frame->activate();
        return frame;
    }

    SectionHost host;
    std::unique_ptr<QWidget> window;
    QLineEdit* elsewhere = nullptr;
};
