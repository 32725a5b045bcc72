#pragma once
#include "TempDir.h"
#include "TestDatabase.h"
#include "reference/AccountKind.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "store/DataModule.h"
#include "store/DatabaseErrorPolicy.h"
#include "store/dataset/Dataset.h"
#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"

#include <QDate>
#include <QStringList>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <memory>
#include <vector>

// Readable failure output for the values these tests compare.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QVariant& value, std::ostream* os)
{
    *os << (value.isNull() ? std::string("null") : value.toString().toStdString());
}

// A data module on a fresh copy of the shipped database, with recorders in place of the message
// boxes, the wait window and the central handler's messages. The process-wide marks start clear.
class ModuleFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetMarks();
        Settings& settings = Settings::instance();
        settings.roundAmounts = 0; // cents: amounts stay as typed unless a test says otherwise
        settings.firstRounding = false;
        DatabaseErrorHandler::setMessageSink([this](const QString& text, bool) { handlerMessages << text; });
        path = TestDatabase::freshCopy(dir.path());
        module = std::make_unique<Tdm>();
        module->open(path);
        ModuleHooks& hooks = module->hooks();
        hooks.showInformation = [this](const QString& text) { informations << text; };
        hooks.showError = [this](const QString& text) { errors << text; };
        hooks.showWait = [this](const QString& text) { waitTexts << text; };
        hooks.closeWait = [this] { ++waitClosed; };
        hooks.setStatusText = [this](int panel, const QString& text) { statusTexts[panel] = text; };
        resetMarks(); // opening recalculated and may have touched them
    }

    void TearDown() override
    {
        module.reset();
        DatabaseErrorHandler::setMessageSink(nullptr);
        resetMarks();
    }

    static void resetMarks()
    {
        ProcessState& p = ProcessState::instance();
        p.startingUp = false;
        p.categoriesChanged = false;
        p.BulkOperation = p.RecordDirty = p.EditInProgress = false;
        p.AutoRecalc = true;
        p.ActualRecalcPending = p.ForecastRecalcPending = p.FullRecalcRequested = p.RecalcCleanupRequested = false;
        p.ShiftSelectPending = false;
        p.BalanceSheetStale = p.NetWorthStale = p.DashByMonthStale = p.DashByYearStale = p.StatementStale = false;
    }

    // A statement on the write transaction, committed; returns its output row.
    QVariantList exec(const QString& sql, const QVariantMap& values = {})
    {
        DbStatement statement(module->trWrite(), sql);
        for (auto it = values.begin(); it != values.end(); ++it)
            statement.bind(it.key(), it.value());
        const QVariantList row = statement.execute();
        module->trWrite().commit();
        return row;
    }

    std::vector<QVariantList> rows(const QString& sql, const QVariantMap& values = {})
    {
        DbStatement statement(module->trRead(), sql);
        for (auto it = values.begin(); it != values.end(); ++it)
            statement.bind(it.key(), it.value());
        auto cursor = statement.open();
        return cursor->fetchAll();
    }

    QVariant scalar(const QString& sql, const QVariantMap& values = {})
    {
        const auto all = rows(sql, values);
        return all.empty() || all.front().isEmpty() ? QVariant() : all.front().front();
    }

    int addAccount(const QString& kindCode, const QString& name, double openingBalance = 0)
    {
        return exec(QStringLiteral("INSERT INTO ACCOUNTS (ACTYPE, ACNAME, ACBALANCE) VALUES (:k, :n, :b) RETURNING ACID"),
                    {{"k", kindCode}, {"n", name}, {"b", openingBalance}})
            .value(0)
            .toInt();
    }

    // A stored transaction row of kind st ('1', '0', 'A'..'H') with amounts by column name.
    int addTransaction(const QString& st, const QDate& date, int type, const QVariantMap& amounts,
                       const QVariant& category1 = QVariant())
    {
        QStringList columns{"TRST", "TRDATE", "TRTYPEID", "TRCAT1"};
        QStringList markers{":st", ":d", ":t", ":c"};
        QVariantMap values{{"st", st}, {"d", date}, {"t", type}, {"c", category1}};
        int n = 0;
        for (auto it = amounts.begin(); it != amounts.end(); ++it, ++n) {
            columns << it.key();
            markers << QStringLiteral(":a%1").arg(n);
            values.insert(QStringLiteral("a%1").arg(n), it.value());
        }
        return exec(QStringLiteral("INSERT INTO TRANSACTIONS (%1) VALUES (%2) RETURNING TRID")
                         .arg(columns.join(", "), markers.join(", ")),
                     values)
            .value(0)
            .toInt();
    }

    void recalculateAll() { module->executeProcedure(QStringLiteral("RECALCULATERANSACTIONBALANCES")); }

    // Every running balance of the actual rows, then the forecast rows, worked out here from the
    // amount columns themselves and compared with what the database stored.
    void expectBalancesAreRunningSums()
    {
        QStringList select{"TRID", "TRTYPE", "TRBALDEB", "TRBALCRE", "TRBALANCE", "TRBALREIM", "TRBALSPEC", "TRBALINV"};
        select << AccountKinds::allAmountColumns();
        const auto all = rows(QStringLiteral("SELECT %1 FROM TRANSACTIONS WHERE TRST IN ('1', '0') "
                                             "ORDER BY IIF(TRST = '1', 0, 1), TRDATE, TRORDER, TRID")
                                  .arg(select.join(", ")));
        double deb = 0, cre = 0, reim = 0, spec = 0, inv = 0;
        for (const QVariantList& row : all) {
            double d = 0, c = 0, i = 0;
            for (int k = 0; k < 180; ++k) {
                const double amount = row.value(8 + k).toDouble() * (k % 2 == 0 ? 1 : -1);
                (k < 60 ? d : k < 120 ? c : i) += amount;
            }
            deb += d;
            cre += c;
            inv += i;
            const QString type = row.value(1).toString();
            if (type == "R")
                reim -= d + c;
            if (type == "S")
                spec -= d + c;
            const int id = row.value(0).toInt();
            EXPECT_NEAR(row.value(2).toDouble(), deb, 1e-9) << "debit balance of row " << id;
            EXPECT_NEAR(row.value(3).toDouble(), cre, 1e-9) << "credit balance of row " << id;
            EXPECT_NEAR(row.value(4).toDouble(), deb + cre, 1e-9) << "on-hand balance of row " << id;
            EXPECT_NEAR(row.value(5).toDouble(), reim, 1e-9) << "reimbursement balance of row " << id;
            EXPECT_NEAR(row.value(6).toDouble(), spec, 1e-9) << "special balance of row " << id;
            EXPECT_NEAR(row.value(7).toDouble(), inv, 1e-9) << "investment balance of row " << id;
        }
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRRECALC <> 0 OR TRRECALCSOFT <> 0").toInt(), 0)
            << "marks left after the run";
    }

    // Per account (by ACID): the sums of its two amount columns over actual, forecast and
    // scheduled rows, read through the account's current slot.
    std::map<int, std::vector<double>> sumsByAccount(const QString& kindCode)
    {
        AccountKind kind;
        AccountKinds::fromCode(kindCode, &kind);
        std::map<int, std::vector<double>> sums;
        for (const QVariantList& account : rows("SELECT ACID, ACORDERINGRID FROM ACCOUNTS WHERE ACTYPE = :k", {{"k", kindCode}})) {
            const int slot = account.value(1).toInt();
            const QString deb = AccountKinds::debitColumn(kind, slot);
            const QString cre = AccountKinds::creditColumn(kind, slot);
            std::vector<double> values;
            for (const char* kinds : {"TRST = '1'", "TRST = '0'", "TRST BETWEEN 'A' AND 'H'"}) {
                const QVariantList row = rows(QStringLiteral("SELECT COALESCE(SUM(%1), 0), COALESCE(SUM(%2), 0) "
                                                             "FROM TRANSACTIONS WHERE %3")
                                                  .arg(deb, cre, QLatin1String(kinds)))
                                             .front();
                values.push_back(row.value(0).toDouble());
                values.push_back(row.value(1).toDouble());
            }
            sums[account.value(0).toInt()] = values;
        }
        return sums;
    }

    TempDir dir;
    QString path;
    std::unique_ptr<Tdm> module;
    QStringList handlerMessages; // what the central error handler showed
    QStringList informations;
    QStringList errors;
    QStringList waitTexts;
    int waitClosed = 0;
    std::map<int, QString> statusTexts;
};
