/*
 * Checks currency codes and the default currency through the module's datasets. A code that
 * duplicates an existing one except for case is refused, and new currency and rate codes are
 * stored upper case. The default currency changes only once a rate exists, after which new debit
 * accounts take it.
 */
#include "reference/Currencies.h"
#include "shell/ParamList.h"
#include "tests/transactions/ModuleFixture.h"

namespace {

class CurrenciesTest : public ModuleFixture
{
};

} // namespace

TEST_F(CurrenciesTest, ADuplicateCodeShowsTheUniquenessMessageAndStoresNothing)
{
    Dataset* currencies = module->qCurrencyTitle();
    currencies->open();
    const int before = currencies->rowCount();
    currencies->append();
    currencies->setValue("CUCODE", "usd"); // USD exists; case does not make it new
    currencies->setValue("CUDSC30", "Another dollar");
    // Posting 'usd' throws SilentAbort and the error handler records only the uniqueness message.
    EXPECT_THROW(currencies->post(), SilentAbort);
    EXPECT_EQ(handlerMessages, QStringList{DatabaseErrorPolicy::CurrenciesUnique});
    // Cancel drops the refused row, and the table count equals the one taken before the append.
    currencies->cancel();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CURRENCIES").toInt(), before);

    // A new code is stored upper case.
    currencies->append();
    currencies->setValue("CUCODE", "xau");
    currencies->setValue("CUDSC30", "Gold");
    currencies->post();
    // 'xau' reads back as XAU from the dataset after posting, and the stored row is found under
    // XAU.
    EXPECT_EQ(currencies->value("CUCODE").toString(), "XAU");
    EXPECT_EQ(scalar("SELECT CUDSC30 FROM CURRENCIES WHERE CUCODE = 'XAU'").toString(), "Gold");
}

TEST_F(CurrenciesTest, TheDefaultCurrencyChangesOnlyWithRatesAndNewAccountsTakeIt)
{
    addAccount("1", "Dollars"); // takes USD
    Currencies& currencies = module->currencies();

    // With no rate yet the call returns false and records RatesMissing, and the parameter row goes
    // back to USD in browse state.
    EXPECT_FALSE(currencies.setDefaultCurrency("EUR"));
    EXPECT_EQ(errors, QStringList{Currencies::RatesMissing});
    EXPECT_EQ(currencies.defaultCurrency(), "USD");
    EXPECT_EQ(module->qParamsDefCurr()->value("PADATA").toString(), "USD"); // the previous value is back
    EXPECT_EQ(module->qParamsDefCurr()->state(), RecordSet::State::Browse);

    Dataset* rates = module->qRates();
    rates->open();
    rates->append();
    rates->setValue("RDFROM", "usd");
    rates->setValue("RDTO", "eur");
    rates->setValue("RDRATE", 0.92);
    rates->post();
    // The rate's codes are upper-cased too; once it exists, EUR is accepted, reaches the parameter
    // list and is the ACCURR of a debit account appended afterwards.
    EXPECT_EQ(rates->value("RDFROM").toString(), "USD");

    EXPECT_TRUE(currencies.setDefaultCurrency("EUR"));
    EXPECT_EQ(currencies.defaultCurrency(), "EUR");
    EXPECT_EQ(ParamList::instance().value(QLatin1String(ParamList::DefaultCurrency)), "EUR");

    Dataset* debit = module->qAccountsDebit();
    debit->open();
    debit->append();
    EXPECT_EQ(debit->value("ACCURR").toString(), "EUR");
    debit->setValue("ACNAME", "Euros");
    debit->post();
    EXPECT_EQ(scalar("SELECT ACCURR FROM ACCOUNTS WHERE ACNAME = 'Euros'").toString(), "EUR");
}
