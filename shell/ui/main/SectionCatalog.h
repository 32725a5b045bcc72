#pragma once
#include "shell/ui/framework/ChildFrame.h"

#include <QString>
#include <functional>
#include <vector>

// Frame ids: the identity of a section in "Init Frame", the history and the window caption.
namespace FrameId {
constexpr int BalanceSheet = 2;
constexpr int Accounts = 7;
constexpr int Transactions = 8;
constexpr int Recurring = 9;
constexpr int Notes = 11;
constexpr int Passwords = 12;
constexpr int BudgetTemplate = 13;
constexpr int Statement = 14;
constexpr int Mortgages = 15;
constexpr int NetWorth = 16;
constexpr int DashboardByMonth = 17;
constexpr int DashboardByYear = 18;
constexpr int AccountsInvestment = 19;
constexpr int Dummy = 99;
} // namespace FrameId

// One section of the main window.
struct SectionInfo
{
    int id;
    const char* componentName; // object name of the frame, "TransactionsFrame"
    const char* title;         // plain title, used by the placeholder and in logs
    const char* captionSuffix; // appended to the display name on activation; empty: caption unchanged
};

// Every section the main window holds, in creation order, and how each is made. Sections that
// are not built yet appear as an empty frame with their id; a section plugs its own frame in
// with setFactory() before the main window is created.
class SectionCatalog
{
public:
    using Factory = std::function<TChildFrame*(QWidget* parent)>;

    static const std::vector<SectionInfo>& sections();
    static const SectionInfo* find(int frameId);
    static bool exists(int frameId) { return find(frameId) != nullptr; }

    static void setFactory(int frameId, Factory factory);
    // The section's frame from its factory, or the empty frame; object name = component name.
    static TChildFrame* create(int frameId, QWidget* parent);
};

// The empty section (id 99) and the stand-in for sections not built yet: no commands, so the
// section menus are hidden on activation.
class TDummyFrame : public TChildFrame
{
    Q_OBJECT
public:
    explicit TDummyFrame(int frameId = FrameId::Dummy, const QString& title = {}, QWidget* parent = nullptr);
    void activate() override;
};
