// Accounts and currencies: the 30-slot limit, dense slots with their amount columns, the
// currency rules.
#include "schema_fixture.h"

#include <QDate>

namespace {

// Helpers on top of SchemaFixture's exec, value and count. Each returns one value taken from the
// first column.
class AccountRules : public SchemaFixture
{
protected:
    // An invalid slot is bound as null and leaves the slot to the database. RETURNING gives the
    // generated ACID.
    int addAccount(const QString& kind, const QString& name, const QVariant& slot = QVariant())
    {
        return exec("INSERT INTO ACCOUNTS (ACTYPE, ACNAME, ACORDERINGRID) VALUES (:k, :n, :s) RETURNING ACID",
                    {{"k", kind}, {"n", name}, {"s", slot}})
            .value(0)
            .toInt();
    }
    int slotOf(int acid) { return value("SELECT ACORDERINGRID FROM ACCOUNTS WHERE ACID = :id", {{"id", acid}}).toInt(); }
    double amount(int trid, const QString& column)
    {
        // A column name cannot be bound, so it is pasted into the text; the row key is still
        // bound.
        return value(QStringLiteral("SELECT %1 FROM TRANSACTIONS WHERE TRID = :id").arg(column), {{"id", trid}}).toDouble();
    }
    bool exists(int trid) { return count("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRID = :id", {{"id", trid}}) == 1; }
};

} // namespace

TEST_F(AccountRules, EachKindHoldsThirtyAccountsAndRefusesTheThirtyFirst)
{
    // In each kind the accounts take slots 1 to 30 in insertion order. The 31st raises
    // ACCOUNT_NUMBER_LIMIT, and the count stays at 30.
    for (const QString kind : {"1", "2", "3"}) {
        for (int i = 1; i <= 30; ++i)
            EXPECT_EQ(slotOf(addAccount(kind, QStringLiteral("Account %1").arg(i))), i);
        const DbError error = errorOf("INSERT INTO ACCOUNTS (ACTYPE, ACNAME) VALUES (:k, 'One too many')", {{"k", kind}});
        EXPECT_TRUE(error.hasCode(DbError::UserException)) << error.text().toStdString();
        EXPECT_TRUE(error.text().contains("ACCOUNT_NUMBER_LIMIT"));
        EXPECT_EQ(count("SELECT COUNT(*) FROM ACCOUNTS WHERE ACTYPE = :k", {{"k", kind}}), 30);
    }
}

TEST_F(AccountRules, KindAndSlotChangeOnlyThroughTheAccountMoves)
{
    const int a = addAccount("1", "A");
    const int b = addAccount("1", "B");
    addAccount("2", "Card");
    // The transaction holds 7 in the slot-1 column TRDACC01CREAA of kind 1.
    const int id = insertTransaction("1", 2, QDate(2024, 1, 1), std::nullopt, {{"TRDACC01CREAA", 7.0}});
    // a direct write would leave the amounts in the columns of the old slot or kind
    for (const char* sql : {"UPDATE ACCOUNTS SET ACORDERINGRID = 2 WHERE ACID = :id",
                            "UPDATE ACCOUNTS SET ACTYPE = '2' WHERE ACID = :id",
                            "UPDATE ACCOUNTS SET ACTYPE = '3', ACORDERINGRID = 1 WHERE ACID = :id"}) {
        // Each direct change of slot, kind or both is refused with ACCOUNT_SLOT_FIXED.
        const DbError error = errorOf(sql, {{"id", a}});
        EXPECT_TRUE(error.text().contains("ACCOUNT_SLOT_FIXED")) << sql << ": " << error.text().toStdString();
    }
    EXPECT_EQ(slotOf(a), 1);
    EXPECT_EQ(value("SELECT ACTYPE FROM ACCOUNTS WHERE ACID = :id", {{"id", a}}).toString(), "1");
    // the moves themselves still renumber, with the amounts
    EXPECT_EQ(exec("EXECUTE PROCEDURE UPDOWN_ACCOUNT(1, '1', 0)").value(0).toInt(), 2);
    EXPECT_EQ(slotOf(a), 2);
    EXPECT_DOUBLE_EQ(amount(id, "TRDACC02CREAA"), 7.0);
    // Moving slot 2 back to 1 swaps A and B again.
    exec("EXECUTE PROCEDURE CHANGEGRIDORDER('1', 2, 1)");
    EXPECT_EQ(slotOf(a), 1);
    EXPECT_EQ(slotOf(b), 2);
    // An insert with an explicit slot 1 pushes A to 2. Deleting that account pulls A back to 1,
    // and the 7 returns to the slot-1 column.
    EXPECT_EQ(slotOf(addAccount("1", "Before A", 1)), 1);
    EXPECT_EQ(slotOf(a), 2);
    exec("DELETE FROM ACCOUNTS WHERE ACNAME = 'Before A'");
    EXPECT_EQ(slotOf(a), 1);
    EXPECT_DOUBLE_EQ(amount(id, "TRDACC01CREAA"), 7.0);
    // and other columns are written as before
    exec("UPDATE ACCOUNTS SET ACNAME = 'Renamed', ACBALANCE = -250 WHERE ACID = :id", {{"id", a}});
    EXPECT_DOUBLE_EQ(value("SELECT ACBALANCE FROM ACCOUNTS WHERE ACID = :id", {{"id", a}}).toDouble(), -250.0);
    // A USER_TRANSACTION context value lives until the transaction ends, so anything left here
    // would still read back.
    EXPECT_TRUE(value("SELECT RDB$GET_CONTEXT('USER_TRANSACTION', 'TALLICOR_SLOTS') FROM RDB$DATABASE").isNull())
        << "the moves leave no context behind";
}

TEST_F(AccountRules, NewAccountTakesTheDefaultCurrencyAndTheNextSlot)
{
    const int first = addAccount("1", "Cash");
    addAccount("2", "Card"); // slots count per kind
    // 99 is past the end, and the account gets the next slot of its kind, 2.
    const int second = addAccount("1", "Bank", 99);
    EXPECT_EQ(slotOf(first), 1);
    EXPECT_EQ(slotOf(second), 2);
    // A new account takes the default currency, USD in the fixture data.
    EXPECT_EQ(value("SELECT ACCURR FROM ACCOUNTS WHERE ACID = :id", {{"id", first}}).toString(), "USD");
    EXPECT_GT(second, first);
}

TEST_F(AccountRules, InsertingBeforeASlotMovesTheLaterAccountsAndTheirAmounts)
{
    const int a = addAccount("1", "A");
    const int b = addAccount("1", "B");
    const int c = addAccount("1", "C");
    const int card = addAccount("2", "Card");
    // Type "0" marks a forecast; its 20 sits in the slot-2 column.
    const int forecast = insertTransaction("0", 2, QDate(2024, 1, 2), std::nullopt, {{"TRDACC02CREAA", 20.0}});
    const int transfer = insertTransaction("1", 4, QDate(2024, 1, 1), std::nullopt,
                                           {{"TRDACC01CREAA", 50.0}, {"TRDACC02DEBAA", 30.0}, {"TRDACC03DEBAA", 20.0},
                                            {"TRCACC02DEBAA", 9.0}});

    // Inserting at slot 2 shifts B and C to 3 and 4. Their amounts move up one column: the 30 goes
    // from 02 to 03 and the 20 from 03 to 04. Slot 2 starts at 0.
    const int inserted = addAccount("1", "New", 2);
    EXPECT_EQ(slotOf(a), 1);
    EXPECT_EQ(slotOf(inserted), 2);
    EXPECT_EQ(slotOf(b), 3);
    EXPECT_EQ(slotOf(c), 4);
    EXPECT_EQ(slotOf(card), 1) << "other kinds keep their slots";

    EXPECT_DOUBLE_EQ(amount(transfer, "TRDACC01CREAA"), 50.0);
    EXPECT_DOUBLE_EQ(amount(transfer, "TRDACC02DEBAA"), 0.0) << "the new account starts empty";
    EXPECT_DOUBLE_EQ(amount(transfer, "TRDACC03DEBAA"), 30.0);
    EXPECT_DOUBLE_EQ(amount(transfer, "TRDACC04DEBAA"), 20.0);
    // TRCACC02DEBAA belongs to another kind, so it keeps its 9.
    EXPECT_DOUBLE_EQ(amount(transfer, "TRCACC02DEBAA"), 9.0);
    EXPECT_DOUBLE_EQ(amount(forecast, "TRDACC02CREAA"), 0.0);
    // Forecasts shift too: the 20 moves from column 02 to 03.
    EXPECT_DOUBLE_EQ(amount(forecast, "TRDACC03CREAA"), 20.0);
}

TEST_F(AccountRules, DeletingAnAccountRemovesItsOwnRowsAndKeepsTheOtherSideOfTransfers)
{
    const int a = addAccount("1", "A");
    const int b = addAccount("1", "B");
    const int c = addAccount("1", "C");
    // B has an import path and a column mapping, which must go with it.
    exec("INSERT INTO STATEMENT_IMPORT (SIACID, SIPATH) VALUES (:id, '/tmp/b.csv')", {{"id", b}});
    exec("INSERT INTO STATEMENT_MAPPING (CMACID, CMCOLUMN, CMMAPPING) VALUES (:id, 1, 2)", {{"id", b}});

    const int own = insertTransaction("1", 2, QDate(2024, 1, 1), std::nullopt, {{"TRDACC02CREAA", 10.0}});
    // Type "D" marks a definition; it touches only slot 2 and is removed with B like a normal row.
    const int ownDefinition = insertTransaction("D", 2, QDate(2024, 1, 1), std::nullopt, {{"TRDACC02DEBAA", 5.0}});
    const int transfer = insertTransaction("1", 4, QDate(2024, 1, 2), std::nullopt,
                                           {{"TRDACC02CREAA", 50.0}, {"TRDACC01DEBAA", 50.0}});
    const int other = insertTransaction("1", 2, QDate(2024, 1, 3), std::nullopt, {{"TRDACC03CREAA", 7.0}});
    const int empty = insertTransaction("1", 2, QDate(2024, 1, 4), std::nullopt);
    exec("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES");

    // Deleting B removes the rows whose only amounts sit in slot 2. The transfer survives: its
    // slot-2 amount is zeroed, TRRECALC is set to 1, and C moves down into slot 2 with its 7.
    exec("DELETE FROM ACCOUNTS WHERE ACID = :id", {{"id", b}});
    EXPECT_FALSE(exists(own));
    EXPECT_FALSE(exists(ownDefinition));
    EXPECT_TRUE(exists(empty)) << "a row without amounts belongs to no account";
    ASSERT_TRUE(exists(transfer));
    EXPECT_DOUBLE_EQ(amount(transfer, "TRDACC01DEBAA"), 50.0);
    EXPECT_DOUBLE_EQ(amount(transfer, "TRDACC02CREAA"), 0.0);
    EXPECT_EQ(value("SELECT TRRECALC FROM TRANSACTIONS WHERE TRID = :id", {{"id", transfer}}).toInt(), 1);
    EXPECT_DOUBLE_EQ(amount(other, "TRDACC02CREAA"), 7.0) << "C moved down into slot 2 with its amounts";
    EXPECT_DOUBLE_EQ(amount(other, "TRDACC03CREAA"), 0.0) << "nothing is left for the next account of slot 3";
    EXPECT_EQ(slotOf(a), 1);
    EXPECT_EQ(slotOf(c), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM STATEMENT_IMPORT WHERE SIACID = :id", {{"id", b}}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM STATEMENT_MAPPING WHERE CMACID = :id", {{"id", b}}), 0);

    // the balances follow once recalculated
    exec("EXECUTE PROCEDURE RECALCULATE_TR_BALANCES_SOFT");
    // The expected 43 is 50 - 7: the 50 the transfer keeps on slot 1 and the 7 that other now
    // carries.
    EXPECT_DOUBLE_EQ(value("SELECT TRBALDEB FROM TRANSACTIONS WHERE TRID = :id", {{"id", other}}).toDouble(), 43.0);
}

TEST_F(AccountRules, SwappingTwoSlotsExchangesTheirAmounts)
{
    // Kind '2' has 10 credit in slot 4, and 10 debit plus 1 credit in slot 9.
    const int id = insertTransaction("1", 4, QDate(2024, 1, 1), std::nullopt,
                                     {{"TRCACC04CREAA", 10.0}, {"TRCACC09DEBAA", 10.0}, {"TRCACC09CREAA", 1.0}});
    // Swapping slots 4 and 9 exchanges both sides. Slot 4 gets 10 debit and 1 credit, and slot 9
    // gets 0 debit and 10 credit.
    exec("EXECUTE PROCEDURE ACCOUNT_COLUMNS_SWAP('2', 4, 9)");
    EXPECT_DOUBLE_EQ(amount(id, "TRCACC04DEBAA"), 10.0);
    EXPECT_DOUBLE_EQ(amount(id, "TRCACC04CREAA"), 1.0);
    EXPECT_DOUBLE_EQ(amount(id, "TRCACC09DEBAA"), 0.0);
    EXPECT_DOUBLE_EQ(amount(id, "TRCACC09CREAA"), 10.0);
    // Slot 31 is past the thirty amount columns, so the swap is refused.
    EXPECT_TRUE(errorOf("EXECUTE PROCEDURE ACCOUNT_COLUMNS_SWAP('2', 4, 31)").text().contains("No amount column"));
}

TEST_F(AccountRules, CurrencyCodesAreUniqueWhateverTheirCase)
{
    // EUR and USD already exist; codes are compared without regard to case, so each spelling is
    // refused.
    for (const QString code : {"EUR", "eur", "Usd"}) {
        const DbError error = errorOf("INSERT INTO CURRENCIES (CUCODE, CUDSC30) VALUES (:c, 'again')", {{"c", code}});
        EXPECT_TRUE(error.text().contains("Currencies must be unique.")) << error.text().toStdString();
    }
    // Renaming an existing code onto another existing code is refused as well.
    EXPECT_TRUE(errorOf("UPDATE CURRENCIES SET CUCODE = 'USD' WHERE CUCODE = 'EUR'").text().contains(
        "Currencies must be unique."));
    // A lower-case code is stored in upper case, so the count with 'ISK' finds it.
    exec("INSERT INTO CURRENCIES (CUCODE, CUDSC30) VALUES ('isk', 'Iceland Krona')");
    EXPECT_EQ(count("SELECT COUNT(*) FROM CURRENCIES WHERE CUCODE = 'ISK'"), 1);
    // Only that some error is raised is checked here.
    EXPECT_FALSE(errorOf("INSERT INTO CURRENCIES (CUCODE) VALUES ('E1X')").text().isEmpty());
}

TEST_F(AccountRules, DefaultCurrencyChangesOnlyWithRatesToTheCurrenciesInUse)
{
    auto setDefault = [this](const QString& code) {
        exec("UPDATE PARAMS SET PADATA = :c WHERE PANAME = 'DefaultCurrency'", {{"c", code}});
    };
    auto defaultCurrency = [this] { return value("SELECT PADATA FROM PARAMS WHERE PANAME = 'DefaultCurrency'").toString(); };

    // the previous default is in use
    EXPECT_TRUE(errorOf("UPDATE PARAMS SET PADATA = 'EUR' WHERE PANAME = 'DefaultCurrency'").text().contains(
        "CURRENCY_DEF_RATES."));
    exec("INSERT INTO RATES_DISPLAY (RDFROM, RDTO, RDRATE) VALUES ('USD', 'EUR', 0.9)");
    // Once a USD to EUR rate exists, the change goes through.
    setDefault("EUR");
    EXPECT_EQ(defaultCurrency(), "EUR");

    // so is every account's currency, either direction of the rate will do
    exec("INSERT INTO ACCOUNTS (ACTYPE, ACNAME, ACCURR) VALUES ('1', 'London', 'GBP')");
    exec("INSERT INTO RATES_DISPLAY (RDFROM, RDTO, RDRATE) VALUES ('CAD', 'EUR', 0.7)");
    // CAD needs rates to EUR, the previous default, and to GBP, the London account's currency.
    // Only CAD to EUR exists, so the change is refused and EUR stays.
    const DbError missing = errorOf("UPDATE PARAMS SET PADATA = 'CAD' WHERE PANAME = 'DefaultCurrency'");
    EXPECT_TRUE(missing.hasCode(DbError::UserException));
    EXPECT_TRUE(missing.text().contains("CURRENCY_DEF_RATES."));
    EXPECT_EQ(defaultCurrency(), "EUR");
    // A GBP to CAD rate points the other way, and that direction also counts.
    exec("INSERT INTO RATES_DISPLAY (RDFROM, RDTO, RDRATE) VALUES ('GBP', 'CAD', 1.7)");
    setDefault("CAD");
    EXPECT_EQ(defaultCurrency(), "CAD");
}

TEST_F(AccountRules, CurrentBalanceIsTheOpeningBalancePlusTheActualAmountsOfTheSlot)
{
    // Opening balances: Cash 100 in kind 1, slot 1; Bank 0 in kind 1, slot 2; Card in kind 2, slot
    // 1; Broker 1000 in kind 3, slot 1.
    exec("INSERT INTO ACCOUNTS (ACTYPE, ACNAME, ACBALANCE) VALUES ('1', 'Cash', 100)");
    exec("INSERT INTO ACCOUNTS (ACTYPE, ACNAME, ACBALANCE) VALUES ('1', 'Bank', 0)");
    exec("INSERT INTO ACCOUNTS (ACTYPE, ACNAME) VALUES ('2', 'Card')");
    exec("INSERT INTO ACCOUNTS (ACTYPE, ACNAME, ACBALANCE) VALUES ('3', 'Broker', 1000)");
    insertTransaction("1", 4, QDate(2024, 1, 1), std::nullopt,
                      {{"TRDACC01CREAA", 30.0}, {"TRDACC02DEBAA", 30.0}, {"TRCACC01CREAA", 12.5}, {"TRIACC01DEBAA", 4.0}});
    insertTransaction("0", 2, QDate(2024, 1, 1), std::nullopt, {{"TRDACC01CREAA", 999.0}}); // a forecast
    insertTransaction("D", 2, QDate(2024, 1, 1), std::nullopt, {{"TRDACC01CREAA", 999.0}}); // a definition

    // Worked balances: Cash is 100 - 30 = 70, Bank is 0 + 30 = 30 and Card is 12.5. The forecast
    // and definition rows, 999 each, are left out.
    EXPECT_EQ(rows("SELECT ACTYPE1, ACORDER, TRBAL FROM V_BALANCE_BY_ACCOUNT ORDER BY ACTYPE1, ACORDER"),
              (std::vector<QVariantList>{{"1", 1, 70.0}, {"1", 2, 30.0}, {"2", 1, 12.5}}));
    // The investment view adds 4 to the opening 1000, giving 1004.
    EXPECT_EQ(rows("SELECT ACTYPE1, ACORDER, TRBAL FROM V_BALANCE_BY_ACCOUNT_INV"),
              (std::vector<QVariantList>{{"3", 1, 1004.0}}));
    // Only the actual transaction is summarized, in one row for 2024, period 1, with no category,
    // an amount of -12.5 and an investment amount of 4.
    EXPECT_EQ(rows("SELECT TRTYPE, TRFY, TRPN, TRCAT1, TRAA, TRIAA FROM V_TRANSACTIONS_BY_FY_PN_CAT1"),
              (std::vector<QVariantList>{{"E", 2024, 1, QVariant(), -12.5, 4.0}}));
}
