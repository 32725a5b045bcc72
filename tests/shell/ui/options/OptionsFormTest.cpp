// The Options dialog on the offscreen platform over a real database: its pages and controls, the
// boxes that follow their switches, the password group shown, and OK refused and then accepted.
#include "OptionsTestSupport.h"
#include "shell/ui/options/OptionsForm.h"

#include "shell/ui/main/MainFormHooks.h"

#include <QApplication>
#include <QCheckBox>
#include <QTimer>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

namespace {

// Builds the Options dialog over the fixture's data module, with its pick lists taken from
// OptionsWiring.
class OptionsFormTest : public OptionsFixture
{
protected:
    std::unique_ptr<TOptionsForm> makeForm(OptionsRules& rules)
    {
        return std::make_unique<TOptionsForm>(rules, OptionsWiring::lists(*module));
    }

    static KeyGroup visibleGroup(const TOptionsForm& form)
    {
        // -1 stays if no group is visible, so the result is then KeyGroup(-1), which matches none
        // of the four groups.
        int shown = -1;
        for (int i = 0; i < 4; ++i) {
            if (!form.keyGroupBox(KeyGroup(i))->isHidden()) { // pages other than the current one are hidden
                // Only one of the four password key groups may be visible at a time.
                EXPECT_EQ(shown, -1) << "two key groups at once";
                shown = i;
            }
        }
        return KeyGroup(shown);
    }
};

} // namespace

TEST_F(OptionsFormTest, PagesAndControlsShowTheCurrentValues)
{
    Settings& s = Settings::instance();
    // These values are set before open() so the dialog's controls start from them.
    s.showInvestments = s.includeInvestmentAccountsOnDashboards = true;
    s.roundAmounts = 2;
    ParamList::instance().setValue(QLatin1String(ParamList::YearBegins), QStringLiteral("4"));
    auto rules = open();
    auto form = makeForm(*rules);

    EXPECT_EQ(form->windowTitle(), "Options");
    QStringList captions;
    for (int i = 0; i < form->pages()->count(); ++i)
        captions << form->pages()->tabText(i);
    EXPECT_EQ(captions, QStringList({"Accounts", "Transactions", "Investments", "Forecasting", "Colums", "Colors",
                                     "Database", "Mobile Sync", "Dropbox Sync", "Dashboards", "Loans", "Notes",
                                     "Password Vault", "Confirmations", "Advanced"}));
    EXPECT_EQ(form->pages()->currentIndex(), 0);
    // Stored roundAmounts 2 shows as "Round to 5", and a stored YearBegins of "4" shows as April.
    EXPECT_EQ(form->control<QComboBox>("cbRoundAmounts")->currentText(), "Round to 5");
    EXPECT_EQ(form->control<QComboBox>("cbFiscalYearBegins")->currentText(), "April");
    EXPECT_EQ(form->control<QComboBox>("cbDefaultCurrency")->currentData().toString(), "USD");
    EXPECT_EQ(form->control<QLineEdit>("eDatabase")->text(), paths.dataFolder);
    EXPECT_TRUE(form->control<QCheckBox>("chDropBoxSync")->isHidden());
    EXPECT_FALSE(form->control<QCheckBox>("chDropBoxSync")->isChecked());
    EXPECT_EQ(form->control<QTableView>("grAccountGroups")->model()->rowCount(), 5);
    // With encryption off, the key area shows the explanation group.
    EXPECT_EQ(visibleGroup(*form), KeyGroup::Explanation);

    auto* accounts = form->control<QCheckBox>("chShowBSInvestmentAccounts");
    EXPECT_TRUE(accounts->isChecked() && accounts->isEnabled());
    // Unchecking chInvestments both clears and disables the dependent box, while checking it again
    // only enables it.
    form->control<QCheckBox>("chInvestments")->setChecked(false);
    EXPECT_FALSE(accounts->isChecked());
    EXPECT_FALSE(accounts->isEnabled());
    form->control<QCheckBox>("chInvestments")->setChecked(true);
    EXPECT_TRUE(accounts->isEnabled());

    form->control<QCheckBox>("chAccountGroups")->setChecked(false);
    EXPECT_FALSE(form->control<QTableView>("grAccountGroups")->isEnabled());
    // Turning encryption on swaps the explanation for the new-password group.
    form->control<QCheckBox>("chUseEncryption")->click();
    EXPECT_EQ(visibleGroup(*form), KeyGroup::NewPassword);
    // reject() closes the dialog without storing anything.
    form->reject();
}

TEST_F(OptionsFormTest, OkWithDifferentPasswordsStaysOnTheDatabasePageUntilTheyMatch)
{
    auto rules = open();
    auto form = makeForm(*rules);
    form->show();
    form->control<QCheckBox>("chUseEncryption")->click();
    form->control<QComboBox>("cbRoundAmounts")->setCurrentIndex(3);
    form->control<QLineEdit>("ePassword")->setText(QStringLiteral("one"));
    form->control<QLineEdit>("ePassword1")->setText(QStringLiteral("two"));
    // The passwords differ, so OK is refused: the dialog stays open on the Database page,
    // ePassword is cleared and roundAmounts keeps its earlier value of 2.
    form->okButton()->click();

    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->pages()->currentIndex(), int(OptionsPage::Database));
    EXPECT_EQ(shown, QStringList{KeyGroups::mismatch()});
    EXPECT_TRUE(form->control<QLineEdit>("ePassword")->text().isEmpty());
    EXPECT_EQ(Settings::instance().roundAmounts, 2);

    form->control<QLineEdit>("ePassword")->setText(QStringLiteral("same"));
    form->control<QLineEdit>("ePassword1")->setText(QStringLiteral("same"));
    // Once the passwords match, OK closes the dialog as accepted, turns encryption on and stores
    // round index 3 in both roundAmounts and roundAmountsSavings.
    form->okButton()->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_TRUE(Settings::instance().useEncryption);
    EXPECT_EQ(Settings::instance().roundAmounts, 3);
    EXPECT_EQ(Settings::instance().roundAmountsSavings, 3);
}

// The main window's Options command as the program wires it: the dialog opens over the program's
// data module, and what it changed comes back for the re-apply step.
TEST_F(OptionsFormTest, TheProgramsOptionsCommandShowsTheDialogAndReportsWhatChanged)
{
    MainFormHooks hooks;
    // install() fills hooks.showOptions; the assert stops the test before an empty hook would be
    // called.
    OptionsWiring::install(hooks);
    ASSERT_TRUE(hooks.showOptions);
    bool answered = false;
    // The shot runs once the dialog's modal loop has started, so activeModalWidget() is the
    // Options form; if it is not, the lambda returns and answered stays false.
    QTimer::singleShot(0, qApp, [&answered] {
        auto* form = qobject_cast<TOptionsForm*>(QApplication::activeModalWidget());
        if (!form)
            return;
        form->control<QComboBox>("cbRoundAmounts")->setCurrentIndex(3);
        form->control<QCheckBox>("chNotes")->setChecked(false);
        form->okButton()->click();
        answered = true;
    });
    // The two changes come back as refreshTransactions and sectionsChanged, and colorsChanged
    // stays false because no colour was touched; the round index also reaches roundAmountsNet.
    const OptionsOutcome outcome = hooks.showOptions();
    ASSERT_TRUE(answered);
    EXPECT_TRUE(outcome.accepted);
    EXPECT_TRUE(outcome.refreshTransactions);
    EXPECT_TRUE(outcome.sectionsChanged);
    EXPECT_FALSE(outcome.colorsChanged);
    EXPECT_FALSE(Settings::instance().showNotes);
    EXPECT_EQ(Settings::instance().roundAmountsNet, 3);
}

// Pictures of three pages for the documentation:
// TALLICOR_OPTIONS_SHOTS=/work/wt/options/shots build/tests/shell/ui/options/test_shell_ui_options
TEST_F(OptionsFormTest, PicturesOfThreePages)
{
    // The test is skipped unless the variable names a folder, so ordinary runs write no files.
    const QString folder = qEnvironmentVariable("TALLICOR_OPTIONS_SHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "TALLICOR_OPTIONS_SHOTS names the folder for the pictures";
    ASSERT_TRUE(QDir().mkpath(folder));
    auto rules = open();
    auto form = makeForm(*rules);
    form->show();
    // Turning encryption on first makes the Database picture show the password group instead of
    // the explanation.
    form->control<QCheckBox>("chUseEncryption")->click();
    for (const auto& [page, name] : {std::pair{OptionsPage::Transactions, "transactions"},
                                     std::pair{OptionsPage::Database, "database"},
                                     std::pair{OptionsPage::Investments, "investments"}}) {
        form->pages()->setCurrentIndex(int(page));
        const QPixmap picture = form->grab();
        ASSERT_FALSE(picture.isNull());
        // Each page is made current before grab(), and the files are named
        // options-transactions.png, options-database.png and options-investments.png.
        EXPECT_TRUE(picture.save(QDir(folder).filePath(QStringLiteral("options-%1.png").arg(QLatin1String(name)))));
    }
    form->reject();
}
