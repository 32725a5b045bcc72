/*
 * Tests the parts of the accounts sections that need no window. These are building a register
 * drill-down request from an account kind and slot, handing that request to whichever handler is
 * installed, and reading footer totals back as numbers.
 */
#include "reference/sections/AccountDrillDown.h"
#include "reference/sections/AccountsSectionLists.h"
#include "shell/Settings.h"
#include "store/db/DbError.h"

#include <gtest/gtest.h>

TEST(AccountDrillDownRequest, NamesTheAccountsColumnsAndClearsTheOtherFilters)
{
    struct Case
    {
        AccountKind kind;
        int slot;
        const char* prefix;
    };
    // The kind picks the letter after TR (D, C or I) and the slot is written with two digits, so
    // Debit 7 gives TRDACC07 and Credit 12 gives TRCACC12; slots 0 and 31 throw DbError.
    for (const Case& c : {Case{AccountKind::Debit, 7, "TRDACC07"}, Case{AccountKind::Credit, 12, "TRCACC12"},
                          Case{AccountKind::Investment, 3, "TRIACC03"}, Case{AccountKind::Debit, 30, "TRDACC30"}}) {
        const AccountDrillDownRequest request = AccountDrillDownRequest::forAccount(c.kind, c.slot);
        EXPECT_EQ(request.accountPrefix, QLatin1String(c.prefix));
        EXPECT_TRUE(request.filterActive);
        EXPECT_TRUE(request.accountDrillDown);
        EXPECT_FALSE(request.drillDownActive);
        EXPECT_FALSE(request.keepDateThru);
        EXPECT_TRUE(request.clearColumnFilters);
    }
    // A slot that no account can have never becomes a column name.
    EXPECT_THROW(AccountDrillDownRequest::forAccount(AccountKind::Debit, 0), DbError);
    EXPECT_THROW(AccountDrillDownRequest::forAccount(AccountKind::Credit, 31), DbError);
}

TEST(AccountDrillDownRequest, GoesToTheInstalledHandlerOnly)
{
    // With no handler, open returns false; once one is set, open returns true and the handler
    // receives the request, here TRIACC02.
    RegisterDrillDown::handler() = nullptr;
    EXPECT_FALSE(RegisterDrillDown::open(AccountDrillDownRequest::forAccount(AccountKind::Debit, 1)));
    QStringList received;
    RegisterDrillDown::handler() = [&](const AccountDrillDownRequest& r) { received << r.accountPrefix; };
    EXPECT_TRUE(RegisterDrillDown::open(AccountDrillDownRequest::forAccount(AccountKind::Investment, 2)));
    EXPECT_EQ(received, QStringList{"TRIACC02"});
    // The handler is reset so later tests start with none installed.
    RegisterDrillDown::handler() = nullptr;
}

TEST(AccountsSectionTotals, FooterTextsReadBackAsNumbers)
{
    // Rounding is set to 0 first; the empty text and '.00' read as 0, thousands separators and
    // surrounding spaces are ignored, and a leading minus is kept.
    Settings::instance().roundAmounts = 0;
    const std::pair<const char*, double> cases[] = {
        {"", 0.0}, {".00", 0.0}, {"1,500.00", 1500.0}, {"-400.00", -400.0}, {"12", 12.0}, {"  7.25 ", 7.25}};
    for (const auto& [text, expected] : cases)
        EXPECT_DOUBLE_EQ(AccountsSectionLists::totalFromFooter(QLatin1String(text)), expected) << text;
}
