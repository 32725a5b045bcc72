/*
 * Checks the rules for restoring a main window from Settings and writing it back, the window
 * caption built from a section id, and the status bar's panel widths. apply() raises each side of
 * a stored size to at least 950 by 550 and maximises the window when fullScreen is set. store()
 * records the maximised state, and it records the size only for a window that is not maximised.
 * Each case works on its own Settings object rather than the singleton.
 */
#include "shell/Settings.h"
#include "shell/ui/main/StatusBarMain.h"
#include "shell/ui/main/WindowRules.h"

#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

TEST(WindowSizeRules, ASmallerStoredSizeIsEnlargedToTheMinimum)
{
    struct Case
    {
        QSize stored;
        QSize shown;
    };
    // Each side is raised on its own: 790x472 gives 950x550, 1200x500 gives 1200x550, and 1280x720
    // is already large enough, so it stays the same.
    const Case cases[] = {
        {{790, 472}, {950, 550}},   // the first run's defaults
        {{1200, 500}, {1200, 550}}, // only the short side grows
        {{900, 800}, {950, 800}},
        {{1280, 720}, {1280, 720}},
    };
    for (const Case& c : cases) {
        Settings settings;
        settings.fullScreen = false;
        settings.width = c.stored.width();
        settings.height = c.stored.height();
        QWidget window;
        WindowSizeRules::apply(window, settings);
        EXPECT_EQ(window.size(), c.shown) << c.stored.width() << "x" << c.stored.height();
        EXPECT_FALSE(window.isMaximized());
    }
}

TEST(WindowSizeRules, FullScreenMaximisesAndCloseRemembersTheState)
{
    Settings settings;
    settings.fullScreen = true;
    settings.width = 1000;
    settings.height = 600;
    QWidget window;
    WindowSizeRules::apply(window, settings);
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);

    // Storing while maximised sets fullScreen and keeps the 1000x600 normal size that was already
    // stored.
    WindowSizeRules::store(window, settings);
    EXPECT_TRUE(settings.fullScreen);
    EXPECT_EQ(settings.width, 1000) << "a maximised window keeps the stored normal size";

    // Once the window is back to its normal state, store() clears fullScreen and takes the
    // window's current 1111x666.
    window.setWindowState(Qt::WindowNoState);
    window.resize(1111, 666);
    WindowSizeRules::store(window, settings);
    EXPECT_FALSE(settings.fullScreen);
    EXPECT_EQ(settings.width, 1111);
    EXPECT_EQ(settings.height, 666);
}

TEST(CaptionRules, DisplayNameAndSectionSuffixWithDemoMark)
{
    struct Case
    {
        int frameId;
        bool demo;
        std::optional<QString> caption;
    };
    // A known id gives "name - section", and demo data adds " - Demo Data"; ids 19, 42 and 99 give
    // no caption with or without the demo mark.
    const Case cases[] = {
        {2, false, QStringLiteral("Home - Budget Dashboard")},
        {7, false, QStringLiteral("Home - Accounts")},
        {8, false, QStringLiteral("Home - Transactions")},
        {9, true, QStringLiteral("Home - Scheduled Transactions - Demo Data")},
        {11, false, QStringLiteral("Home - Notes")},
        {12, false, QStringLiteral("Home - Passwords")},
        {13, false, QStringLiteral("Home - Monthly Budget")},
        {14, false, QStringLiteral("Home - Statement Import")},
        {15, false, QStringLiteral("Home - Loans")},
        {16, true, QStringLiteral("Home - Net Worth - Demo Data")},
        {17, false, QStringLiteral("Home - Savings by Month")},
        {18, false, QStringLiteral("Home - Savings by Year")},
        {19, false, std::nullopt},
        {19, true, std::nullopt},
        {99, false, std::nullopt},
        {42, false, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaptionRules::captionFor(c.frameId, QStringLiteral("Home"), c.demo), c.caption) << c.frameId;
}

TEST(StatusBarMain, HalfAndQuarterOfTheWidth)
{
    QWidget window;
    // The bar is parented to window, so window deletes it.
    auto* bar = new StatusBarMain(&window);
    window.show();
    bar->resize(1000, 24);
    // Panel 0 takes half of the bar's width and panel 1 a quarter, so 1000 gives 500 and 250, and
    // 1600 gives 800 and 400.
    EXPECT_EQ(bar->panel(0)->width(), 500);
    EXPECT_EQ(bar->panel(1)->width(), 250);
    bar->resize(1600, 24);
    EXPECT_EQ(bar->panel(0)->width(), 800);
    EXPECT_EQ(bar->panel(1)->width(), 400);

    bar->setPanelText(2, QStringLiteral("Sum = 5"));
    EXPECT_EQ(bar->panelText(2), QStringLiteral("Sum = 5"));
    // A panel whose text was never set reads back as an empty string.
    EXPECT_EQ(bar->panelText(3), QString());
}
