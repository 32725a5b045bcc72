/*
 * Checks how section ids map to groups and buttons. InitialSection chooses the group and command
 * to open at start from the stored Init Frame and the show switches in Settings. HistoryTarget
 * gives the button to press when history moves to a section. SectionCatalog lists the sections in
 * start order and creates them by id. buttonCaption splits padded captions into two lines.
 */
#include "shell/IniFile.h"
#include "shell/Settings.h"
#include "shell/ui/main/SectionCatalog.h"
#include "shell/ui/main/SectionRoutes.h"

#include <gtest/gtest.h>

namespace {

// One row: a stored section id, the changes to apply to Settings, and the expected group and
// command. No command means there is no button to press.
struct InitialCase
{
    int initFrame;
    std::function<void(Settings&)> switches;
    int group;
    std::optional<MainAction> command;
};

// Leaves the default settings unchanged.
void none(Settings&) {}

} // namespace

TEST(InitialSection, FollowsTheSectionSwitches)
{
    using A = MainAction;
    // Hidden sections fall back: 9 and 19 go to Accounts, 11 and 12 go to the other of notes or
    // passwords and then to Dummy, and 15 and 16 go to Dummy. 99 gives no group, while 0 and 5
    // give no command at all.
    const InitialCase cases[] = {
        {2, none, GroupTag::Transactions, A::BalanceSheet},
        {7, none, GroupTag::Setup, A::Accounts},
        {8, none, GroupTag::Transactions, A::Transactions},
        {9, [](Settings& s) { s.showScheduledTransactions = true; }, GroupTag::Setup, A::RecurTransactions},
        {9, [](Settings& s) { s.showScheduledTransactions = false; }, GroupTag::Setup, A::Accounts},
        {11, [](Settings& s) { s.showNotes = true; }, GroupTag::Extra, A::Notes},
        {11, [](Settings& s) { s.showNotes = false; s.showPasswords = true; }, GroupTag::Extra, A::Passwords},
        {11, [](Settings& s) { s.showNotes = false; s.showPasswords = false; }, GroupTag::Extra, A::Dummy},
        {12, [](Settings& s) { s.showPasswords = true; s.showNotes = false; }, GroupTag::Extra, A::Passwords},
        {12, [](Settings& s) { s.showPasswords = false; s.showNotes = true; }, GroupTag::Extra, A::Notes},
        {12, [](Settings& s) { s.showPasswords = false; s.showNotes = false; }, GroupTag::Extra, A::Dummy},
        {13, none, GroupTag::Setup, A::BudgetTemplate},
        {14, none, GroupTag::Transactions, A::Statements},
        {15, [](Settings& s) { s.showLoans = true; }, GroupTag::Loans, A::Mortgage},
        {15, [](Settings& s) { s.showLoans = false; }, GroupTag::Loans, A::Dummy},
        {16, [](Settings& s) { s.showNetWorth = true; }, GroupTag::Dashboards, A::NetWorth},
        {16, [](Settings& s) { s.showNetWorth = false; }, GroupTag::Dashboards, A::Dummy},
        {17, none, GroupTag::Dashboards, A::MonthToMonth},
        {18, none, GroupTag::Dashboards, A::YearToYear},
        {19, [](Settings& s) { s.showInvestments = true; }, GroupTag::Setup, A::InvAccounts},
        {19, [](Settings& s) { s.showInvestments = false; }, GroupTag::Setup, A::Accounts},
        {99, none, GroupTag::None, A::Dummy},
        {0, none, GroupTag::None, std::nullopt},
        {5, none, GroupTag::None, std::nullopt},
    };
    for (const InitialCase& c : cases) {
        // Each case starts from default settings, so one case's switches cannot leak into the
        // next.
        Settings settings;
        c.switches(settings);
        const InitialSection initial = InitialSection::forInitFrame(c.initFrame, settings);
        EXPECT_EQ(initial.group, c.group) << "Init Frame " << c.initFrame;
        EXPECT_EQ(initial.command, c.command) << "Init Frame " << c.initFrame;
        // For the other commands, the group opened must be the one that holds the section the
        // command shows.
        if (initial.command && *initial.command != A::Dummy && *initial.command != A::Mortgage) {
            EXPECT_EQ(groupOfFrame(MainActions::frameOf(*initial.command)), c.group)
                << "the group opened holds the section's button, Init Frame " << c.initFrame;
        }
    }
}

TEST(InitialSection, AStoredEmptySectionStartsAtTransactions)
{
    IniFile ini;
    ini.writeInteger(QStringLiteral("General"), QStringLiteral("Init Frame"), 99);
    Settings settings;
    // Loaded through Settings, a stored 99 opens Transactions. Passed straight to forInitFrame, 99
    // gives no group and Dummy, as above, so the change happens while loading.
    settings.load(ini, false);
    const InitialSection initial = InitialSection::forInitFrame(settings.initFrame, settings);
    EXPECT_EQ(initial.group, GroupTag::Transactions);
    EXPECT_EQ(initial.command, MainAction::Transactions);
}

TEST(HistoryTarget, EverySectionButTheEmptyOneHasAGroupAndAButton)
{
    for (const SectionInfo& info : SectionCatalog::sections()) {
        const auto target = HistoryTarget::forFrame(info.id);
        // Dummy is the only section with no history target.
        if (info.id == FrameId::Dummy) {
            EXPECT_FALSE(target.has_value());
            continue;
        }
        ASSERT_TRUE(target.has_value()) << info.id;
        // Pressing the target button shows that same section again.
        EXPECT_EQ(MainActions::frameOf(target->button), info.id) << "the pressed button shows the section";
    }
}

TEST(SectionCatalog, CreatesEveryFrameOnceInTheStartOrder)
{
    QList<int> ids;
    for (const SectionInfo& info : SectionCatalog::sections())
        ids << info.id;
    // The order in which the sections are created at start.
    EXPECT_EQ(ids, (QList<int>{8, 9, 2, 7, 19, 13, 14, 15, 16, 17, 18, 11, 12, 99}));

    QWidget owner;
    // create returns a new frame owned by the caller. The unique_ptr, declared after owner,
    // deletes it first.
    std::unique_ptr<TChildFrame> notes(SectionCatalog::create(FrameId::Notes, &owner));
    EXPECT_EQ(notes->frameId(), FrameId::Notes);
    EXPECT_EQ(notes->objectName(), QStringLiteral("NotesFrame"));
    // An id outside the catalog gives null.
    EXPECT_EQ(SectionCatalog::create(42, &owner), nullptr);
}

TEST(ButtonCaption, WideGapsBreakTheLine)
{
    // Gaps of three or more spaces between words become a line break, and padding at either end is
    // trimmed.
    EXPECT_EQ(buttonCaption(QStringLiteral("    Statement     Import ")), QStringLiteral("Statement\nImport"));
    EXPECT_EQ(buttonCaption(QStringLiteral("     Savings       By Month")), QStringLiteral("Savings\nBy Month"));
    EXPECT_EQ(buttonCaption(QStringLiteral(" Budget   Dashboard")), QStringLiteral("Budget\nDashboard"));
    // A single space stays, so the caption keeps one line.
    EXPECT_EQ(buttonCaption(QStringLiteral("Net Worth")), QStringLiteral("Net Worth"));
}
