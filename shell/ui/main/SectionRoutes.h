#pragma once
#include "shell/ui/main/MainActions.h"

#include <optional>

class Settings;

// Section-bar groups by tag.
namespace GroupTag {
constexpr int None = 0;
constexpr int Setup = 1;
constexpr int Transactions = 2;
constexpr int Loans = 4;
constexpr int Dashboards = 5;
constexpr int Extra = 6;
} // namespace GroupTag

// Which group opens and which command runs for the section a run starts with
// ("Init Frame"), honouring the switches that hide sections.
struct InitialSection
{
    int group = GroupTag::None;
    std::optional<MainAction> command; // none: the client area stays empty

    static InitialSection forInitFrame(int initFrame, const Settings& settings);
};

// The group opened and the button pressed when Back or Forward lands on a section.
struct HistoryTarget
{
    int group = GroupTag::None;
    MainAction button = MainAction::Dummy; // Mortgage: the first loan button

    // Nothing for ids the history does not revisit (the empty section).
    static std::optional<HistoryTarget> forFrame(int frameId);
};

// The group that holds a section's button; None for the empty section.
int groupOfFrame(int frameId);
