// The Options dialog's rules on a real database: what OK stores and in which keys, what Cancel
// leaves alone, the fiscal-year change, the switches that pull others with them, the default currency.
#include "NamedCase.h"
#include "OptionsTestSupport.h"
#include "reference/Currencies.h"
#include "shell/IniFile.h"
#include "shell/SettingsKeys.h"
#include "store/dataset/Dataset.h"

#include <QFile>

namespace {

using K = SettingsKeys;

// Returns the bytes a save would write. The old file is removed first so that a failed save cannot
// pass by leaving earlier content behind. EXPECT is used because ASSERT needs a void function.
QByteArray settingsText(const Settings& settings, const QString& file)
{
    QFile::remove(file);
    EXPECT_TRUE(settings.save(file));
    QFile in(file);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    return in.readAll();
}

class OptionsRulesTest : public OptionsFixture
{
protected:
    // Sorted by name so that the before and after lists can be compared as whole vectors.
    std::vector<QVariantList> storedParams() { return rows(QStringLiteral("SELECT PANAME, PADATA FROM PARAMS ORDER BY PANAME")); }
};

} // namespace

TEST_F(OptionsRulesTest, CancelStoresNothingEvenAfterEveryKindOfChange)
{
    const QByteArray settingsBefore = settingsText(Settings::instance(), dir.file(QStringLiteral("before.ini")));
    const QStringList listBefore = ParamList::instance().lines();
    const auto paramsBefore = storedParams();
    // Counts the rows of the FZ type, which the fiscal-year test below checks to be non-zero after
    // a change to July.
    const int fiscalItemsBefore = scalar(QStringLiteral("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'FZ'")).toInt();

    auto rules = open();
    rules->setRoundAmounts(3);
    rules->setRoundRatios(0);
    rules->setShowInvestments(true);
    rules->setEnableFutureIncome(true);
    rules->setShowNotes(false);
    rules->setShowLoans(true);
    rules->setYearBegins(7);
    // Reaches the store through the colour-picker path, with a colour that differs from the
    // defaults.
    rules->colorChosen(OptionsRules::Swatch::Background, 0x123456);
    rules->setProtection(true);
    rules->newPassword = rules->confirmPassword = QStringLiteral("secret");
    OptionsValues& v = rules->values();
    v.horizonDays = 90;
    v.customName[0] = QStringLiteral("Shop");
    v.showCreditCards = false;
    v.confirmExit = true;
    v.strongEncryption = true;
    v.defaultCurrency = QStringLiteral("EUR");

    // Cancel still closes the dialog; everything below compares against the snapshots taken before
    // it opened.
    EXPECT_TRUE(rules->close(false).close);

    EXPECT_EQ(settingsText(Settings::instance(), dir.file(QStringLiteral("after.ini"))), settingsBefore);
    EXPECT_EQ(ParamList::instance().lines(), listBefore);
    EXPECT_EQ(storedParams(), paramsBefore);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'FZ'")).toInt(), fiscalItemsBefore);
    EXPECT_FALSE(AccessPassword::instance().isSet());
    // A typed new password must not create a vault file when the dialog is cancelled.
    EXPECT_FALSE(QFile::exists(paths.vaultEncryptedFile));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(shownErrors.isEmpty());
}

TEST_F(OptionsRulesTest, CancelKeepsRestoredColoursAndEditedGroupNames)
{
    Settings& s = Settings::instance();
    s.backgroundColor = 0x010203;
    s.savingsColor = 0x102030;
    // Called after setting two colours directly, so the values derived from them match before the
    // dialog opens.
    s.updateDerived();
    Dataset* groups = module->qAccountGroups();
    auto rules = open();
    // The dialog works on the module's own group list, so edits to groups here are edits the
    // dialog would make.
    ASSERT_EQ(OptionsWiring::lists(*module).accountGroups(), groups);
    // The first row's id, read before editing, so the row can be found in SQL afterwards.
    const int firstGroup = groups->value(QStringLiteral("TIID")).toInt();
    groups->edit();
    groups->setValue(QStringLiteral("TIDSC30"), QStringLiteral("Family"));

    // Restoring the default colours writes them to Settings at once, and they stay after the
    // Cancel below.
    rules->restoreDefaultColors();
    rules->close(false);

    EXPECT_EQ(s.backgroundColor, DefaultColors::Background);
    EXPECT_EQ(s.gridTotalsColor, DefaultColors::GridTotals);
    EXPECT_EQ(s.expensesColor, DefaultColors::Expenses);
    EXPECT_EQ(s.savingsColor, DefaultColors::Savings);
    // No DefaultColors constant is used for this colour; the literal is what the test expects
    // after the restore.
    EXPECT_EQ(s.savingsGroupColor, 0x99FFFF);
    EXPECT_TRUE(rules->requests().colorsChanged);
    // The group name edited during the dialog is in the table after a Cancel, so the close posts
    // or keeps that edit.
    EXPECT_EQ(scalar(QStringLiteral("SELECT TIDSC30 FROM TITLES WHERE TITYPE = 'AG' AND TIID = :id"),
                     {{QStringLiteral("id"), firstGroup}})
                  .toString()
                  .trimmed(),
              "Family");
    EXPECT_FALSE(groups->isActive()); // the dialog opened the list, the dialog closed it
}

struct RoundingCase : NamedCase
{
    // The amounts choice and the ratios choice as the dialog's setters take them; the case names
    // tell which is which.
    int amounts;
    int ratios;
};

class OptionsRounding : public OptionsRulesTest, public ::testing::WithParamInterface<RoundingCase>
{
};

TEST_P(OptionsRounding, OkStoresTheChoiceInEveryCopyAndItSurvivesARestart)
{
    const RoundingCase& c = GetParam();
    // All three amount copies start at 1, a value none of the cases uses, so each copy must really
    // be overwritten.
    Settings::instance().roundAmounts = Settings::instance().roundAmountsNet = Settings::instance().roundAmountsSavings = 1;
    auto rules = open();
    rules->setRoundAmounts(c.amounts);
    rules->setRoundRatios(c.ratios);
    ASSERT_TRUE(rules->okClicked());
    ASSERT_TRUE(rules->close(true).close);

    const Settings& s = Settings::instance();
    EXPECT_EQ(s.roundAmounts, c.amounts);
    EXPECT_EQ(s.roundAmountsNet, c.amounts);
    EXPECT_EQ(s.roundAmountsSavings, c.amounts);
    EXPECT_EQ(s.roundRatios, c.ratios);
    EXPECT_EQ(s.roundRatiosSavings, c.ratios);
    EXPECT_TRUE(rules->requests().refreshTransactions);
    const ProcessState& state = ProcessState::instance();
    // Changing the rounding marks the balance sheet, net worth and both dashboard views stale.
    EXPECT_TRUE(state.BalanceSheetStale && state.NetWorthStale && state.DashByMonthStale && state.DashByYearStale);

    const QString file = dir.file(QStringLiteral("Tallicor.ini"));
    ASSERT_TRUE(s.save(file));
    IniFile ini;
    ASSERT_TRUE(ini.load(file));
    const QString general = QLatin1String(K::SectionGeneral);
    // A default of -1 makes a missing key fail; the streamed key names the copy that failed.
    for (const char* key : {K::RoundAmounts, K::RoundAmountsNet, K::RoundAmountsSavings})
        EXPECT_EQ(ini.readInteger(general, QLatin1String(key), -1), c.amounts) << key;
    EXPECT_EQ(ini.readInteger(general, QLatin1String(K::RoundRatiosSavings), -1), c.ratios);
    Settings restarted;
    // Loads from the already parsed ini object rather than from the file.
    restarted.load(ini, false, paths);
    EXPECT_EQ(restarted.roundAmountsSavings, c.amounts);
    EXPECT_EQ(restarted.roundRatios, c.ratios);
}

INSTANTIATE_TEST_SUITE_P(Choices, OptionsRounding,
                         ::testing::Values(RoundingCase{{"RoundTo5"}, 2, 1}, RoundingCase{{"DontRound"}, 0, 0},
                                           RoundingCase{{"RoundTo10"}, 3, 2}),
                         CaseName());

TEST_F(OptionsRulesTest, FiscalYearFromJulyRederivesThePeriodsOnceAndListsFiscalYears)
{
    int fiscalRuns = 0;
    const auto real = services.updateFiscalYear;
    // Wraps the real procedure to count its runs while keeping its effect on the database.
    services.updateFiscalYear = [&] {
        ++fiscalRuns;
        real();
    };
    Dataset* years = module->qFY();
    // The open list shows calendar years, FY, so the test can see it switched to FZ and reopened.
    years->setParam(QStringLiteral("titype"), QStringLiteral("FY"));
    years->open();
    auto rules = open();
    rules->setYearBegins(7);
    ASSERT_TRUE(rules->okClicked());
    ASSERT_TRUE(rules->close(true).close);

    EXPECT_EQ(fiscalRuns, 1);
    EXPECT_EQ(param(ParamList::YearBegins), "7");
    EXPECT_EQ(ParamList::instance().yearBegins(), 7);
    EXPECT_EQ(years->param(QStringLiteral("titype")).toString(), "FZ");
    // One fiscal year per distinct TIORDER, so the reopened list must have exactly that many rows.
    const int fiscalYears = scalar(QStringLiteral("SELECT COUNT(DISTINCT TIORDER) FROM TITLES WHERE TITYPE = 'FZ'")).toInt();
    EXPECT_GT(fiscalYears, 0);
    EXPECT_TRUE(years->isActive());
    EXPECT_EQ(years->rowCount(), fiscalYears);
    const ProcessState& state = ProcessState::instance();
    EXPECT_TRUE(state.BalanceSheetStale && state.DashByMonthStale && state.DashByYearStale);

    // Back to January: the calendar years again, and the procedure runs once more.
    module->readParams();
    auto again = open();
    again->setYearBegins(1);
    ASSERT_TRUE(again->okClicked());
    again->close(true);
    EXPECT_EQ(fiscalRuns, 2);
    EXPECT_EQ(param(ParamList::YearBegins), "1");
    EXPECT_EQ(years->param(QStringLiteral("titype")).toString(), "FY");

    // An OK without a change of month leaves the periods alone.
    auto unchanged = open();
    // Choosing the month that is already stored counts as no change, so the run count stays at 2.
    unchanged->setYearBegins(1);
    unchanged->close(true);
    EXPECT_EQ(fiscalRuns, 2);
}

TEST_F(OptionsRulesTest, TheFiscalYearShownAfterTheChangeFollowsTheNewFirstMonth)
{
    int shownFrame = 0;
    int shownYear = 0;
    // The stub reports frame 2 as the active one, so the close asks that frame to show the new
    // fiscal year.
    services.activeFrameId = [] { return 2; }; // the budget dashboard
    services.showYear = [&](int frame, int year) {
        shownFrame = frame;
        shownYear = year;
    };
    auto rules = open();
    rules->setYearBegins(7); // today is 16 December 2026: the fiscal year ending in 2027
    rules->close(true);
    EXPECT_EQ(shownFrame, 2);
    // With a year beginning in July and the fixed today in December, the current fiscal year ends
    // in the next calendar year.
    EXPECT_EQ(shownYear, 2027);
    EXPECT_EQ(ProcessState::instance().DashboardYear, 2027);
}

struct DependentCase : NamedCase
{
    // Setter for the master switch; it is called with false.
    void (OptionsRules::*uncheck)(bool);
    // Whether the dialog currently enables the dependent dashboard box.
    bool (OptionsRules::*enabled)() const;
    // The dependent box's value inside OptionsValues.
    bool OptionsValues::*dependent;
    std::function<void()> prepare;              // the switch and its dependent on before the dialog
    std::function<void(OptionsFixture&)> check; // what OK stored
};

class OptionsDependents : public OptionsRulesTest, public ::testing::WithParamInterface<DependentCase>
{
};

TEST_P(OptionsDependents, UncheckingASwitchUnchecksAndDisablesItsDashboardBox)
{
    const DependentCase& c = GetParam();
    c.prepare();
    auto rules = open();
    ASSERT_TRUE(rules->values().*c.dependent);
    // A member-function pointer needs an object, so the unique_ptr is dereferenced first.
    ASSERT_TRUE(((*rules).*c.enabled)());

    ((*rules).*c.uncheck)(false);
    EXPECT_FALSE(rules->values().*c.dependent);
    EXPECT_FALSE(((*rules).*c.enabled)());
    // Turning a dependent box off counts as a budget-check change.
    EXPECT_TRUE(rules->requests().budgetChecksChanged);

    ASSERT_TRUE(rules->okClicked());
    ASSERT_TRUE(rules->close(true).close);
    c.check(*this);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, OptionsDependents,
    ::testing::Values(
        DependentCase{{"InvestmentAccounts"},
                      &OptionsRules::setShowInvestments,
                      &OptionsRules::investmentAccountsOnDashboardsEnabled,
                      &OptionsValues::showInvestmentAccountsOnDashboards,
                      [] {
                          // The net-worth flag is set as well, and the check expects all three
                          // flags off, so unchecking investments pulls the net-worth flag with it.
                          Settings& s = Settings::instance();
                          s.showInvestments = s.includeInvestmentAccountsOnDashboards =
                              s.showInvestmentAccountsOnNetWorth = true;
                      },
                      [](OptionsFixture&) {
                          const Settings& s = Settings::instance();
                          EXPECT_FALSE(s.showInvestments);
                          EXPECT_FALSE(s.includeInvestmentAccountsOnDashboards);
                          EXPECT_FALSE(s.showInvestmentAccountsOnNetWorth);
                      }},
        DependentCase{{"InvestmentTransactions"},
                      &OptionsRules::setEnableFutureIncome,
                      &OptionsRules::investmentsOnDashboardsEnabled,
                      &OptionsValues::showInvestmentsOnDashboards,
                      [] {
                          // This switch is kept in ParamList, not in Settings, and OK must store
                          // it there.
                          ParamList::instance().setFlag(QLatin1String(ParamList::EnableFutureIncome), true);
                          Settings::instance().showInvestmentsInBSDashboard = true;
                      },
                      [](OptionsFixture&) {
                          EXPECT_FALSE(Settings::instance().showInvestmentsInBSDashboard);
                          EXPECT_FALSE(ParamList::instance().flag(QLatin1String(ParamList::EnableFutureIncome)));
                      }},
        DependentCase{{"SavingsTransactions"},
                      &OptionsRules::setEnablePlannedSavings,
                      &OptionsRules::plannedSavingsOnDashboardsEnabled,
                      &OptionsValues::showPlannedSavingsOnDashboards,
                      [] {
                          ParamList::instance().setFlag(QLatin1String(ParamList::EnablePlannedSavings), true);
                          Settings::instance().showPlannedSavingsInBSDashboard = true;
                      },
                      [](OptionsFixture&) {
                          EXPECT_FALSE(Settings::instance().showPlannedSavingsInBSDashboard);
                          EXPECT_FALSE(ParamList::instance().flag(QLatin1String(ParamList::EnablePlannedSavings)));
                      }}),
    CaseName());

TEST_F(OptionsRulesTest, SwitchesReachTheDatabaseAsTrueOrFalse)
{
    auto rules = open();
    OptionsValues& v = rules->values();
    v.enableReimbursements = true;
    v.enableSpecialProjects = true;
    rules->setShowSpecialProjectsSubtotals(true);
    rules->setEnablePlannedSavings(true);
    ASSERT_TRUE(rules->okClicked());
    rules->close(true);
    // Switches are stored as the strings "True" and "False".
    EXPECT_EQ(param(ParamList::EnableReimbursements), "True");
    EXPECT_EQ(param(ParamList::EnableSpecialProjects), "True");
    EXPECT_EQ(param(ParamList::ShowSpecialProjectsSubtotals), "True");
    EXPECT_EQ(param(ParamList::EnablePlannedSavings), "True");
    // A switch left untouched is stored too, here as "False".
    EXPECT_EQ(param(ParamList::EnableFutureIncome), "False");
    EXPECT_TRUE(rules->requests().refreshTransactions);
}

TEST_F(OptionsRulesTest, ANewHorizonIsStoredBeforeTheForecastIsBroughtInLine)
{
    QStringList storedWhenActivated;
    const auto real = services.activateRecurring;
    // Records what the database holds for the horizon at the moment the forecast is brought in
    // line.
    services.activateRecurring = [&] {
        storedWhenActivated << param(ParamList::RecurringHorizonDays);
        real();
    };
    auto same = open();
    same->close(true);
    // Closing without a horizon change never activates the forecast.
    EXPECT_TRUE(storedWhenActivated.isEmpty());

    Dataset* forecast = module->qFutureTransactions();
    forecast->open(); // as the register left it
    auto rules = open();
    rules->values().horizonDays = 90;
    rules->close(true);
    // Exactly one activation, which already saw 90 stored, so storing the horizon comes first.
    EXPECT_EQ(storedWhenActivated, QStringList{QStringLiteral("90")});
    // The open forecast list is closed rather than refreshed in place.
    EXPECT_FALSE(forecast->isActive()); // re-read when the register is shown next
    EXPECT_TRUE(ProcessState::instance().NetWorthStale);
    module->readParams();
    EXPECT_EQ(OptionsValues::horizonOf(ParamList::instance()), 90);
}

TEST_F(OptionsRulesTest, ColumnCaptionsAreKeptInTheDatabase)
{
    auto rules = open();
    rules->values().customName[0] = QStringLiteral("Shop");
    // Values are indexed from 0 while Settings names its flags from 1, so index 2 is useCustom3.
    rules->values().useCustom[2] = false;
    rules->close(true);
    EXPECT_FALSE(Settings::instance().useCustom3);
    // Clearing the name in memory makes the re-read prove it came from the database; ParamList
    // numbers captions from 1.
    ParamList::instance().setCustomName(1, {});
    module->readParams(); // as at the next start
    EXPECT_EQ(ParamList::instance().storedCustomName(1), "Shop");
    // The caption not edited in the dialog reads "Category".
    EXPECT_EQ(ParamList::instance().customName(2), "Category");
}

TEST_F(OptionsRulesTest, ARefusedDefaultCurrencyKeepsTheDialogOpenWithTheOldOne)
{
    // An account is added so that a currency is in use.
    addAccount("1", "Dollars");
    auto rules = open();
    ASSERT_EQ(rules->values().defaultCurrency, "USD");
    rules->values().defaultCurrency = QStringLiteral("EUR");

    // A refused currency makes okClicked return false, report RatesMissing, put back the old value
    // and store nothing.
    EXPECT_FALSE(rules->okClicked());
    EXPECT_EQ(errors, QStringList{Currencies::RatesMissing});
    EXPECT_EQ(rules->values().defaultCurrency, "USD");
    EXPECT_EQ(param(ParamList::DefaultCurrency), "USD");

    // With a rate to the currency in use the same choice is taken.
    Dataset* rates = module->qRates();
    rates->open();
    rates->append();
    rates->setValue(QStringLiteral("RDFROM"), QStringLiteral("USD"));
    rates->setValue(QStringLiteral("RDTO"), QStringLiteral("EUR"));
    rates->setValue(QStringLiteral("RDRATE"), 0.92);
    // A rate from USD to EUR is what makes the same choice acceptable.
    rates->post();
    rules->values().defaultCurrency = QStringLiteral("EUR");
    EXPECT_TRUE(rules->okClicked());
    EXPECT_EQ(param(ParamList::DefaultCurrency), "EUR");
    // Once accepted, the currency is in both the database and the in-memory ParamList.
    EXPECT_EQ(ParamList::instance().value(QLatin1String(ParamList::DefaultCurrency)), "EUR");
}
