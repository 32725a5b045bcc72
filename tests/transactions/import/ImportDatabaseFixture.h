#pragma once
#include "DatabaseFixture.h"
#include "ImportTestData.h"
#include "transactions/import/StatementImport.h"
#include "transactions/import/StatementImportStore.h"

// A fresh database with one bank account that takes part in statement import, and the store
// over it. The fixture's own transaction commits what a test sets up before the store reads.
class ImportDatabaseFixture : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        exec(TestSql::RemoveStarterCategories);
        accountId = insert("ACCOUNTS", {{"ACTYPE", "1"}, {"ACNAME", "Everyday"}, {"ACBALANCE", 100.0}, {"ACSTATEMENT", 1}},
                           "ACID")
                        .toInt();
        commit();
        store = std::make_unique<StatementImportStore>(*db);
        account = *store->accountById(accountId);
    }
    void TearDown() override
    {
        store.reset();
        DatabaseFixture::TearDown();
    }

    // A stored actual row of the account (amount > 0 increase), committed.
    int addRow(const QDate& date, double amount, int order = 0)
    {
        QVariantMap columns{{"TRST", "1"}, {"TRDATE", date}, {"TRTYPEID", amount > 0 ? 1 : 2},
                            {amount > 0 ? "TRDACC01DEBAA" : "TRDACC01CREAA", amount > 0 ? amount : -amount}};
        if (order > 0)
            columns.insert("TRORDER", order);
        const int id = insert("TRANSACTIONS", columns, "TRID").toInt();
        commit();
        return id;
    }

    QString writeStatement(const QString& name, const QByteArray& text)
    {
        writeFile(dir.file(name), text);
        return dir.file(name);
    }

    // Reads the account's rows: date, order, type, category1, increase, decrease, comment.
    std::vector<QVariantList> accountRows()
    {
        commit();
        return rows("SELECT TRDATE, TRORDER, TRTYPEID, TRCAT1, TRDACC01DEBAA, TRDACC01CREAA, TRRMK FROM TRANSACTIONS "
                    "WHERE TRST = '1' AND (TRDACC01DEBAA <> 0 OR TRDACC01CREAA <> 0) ORDER BY TRDATE, TRORDER");
    }

    static ImportSettings headersOn()
    {
        ImportSettings settings;
        settings.headers = true;
        return settings;
    }

    int accountId = 0;
    ImportAccount account;
    std::unique_ptr<StatementImportStore> store;
};
