#pragma once
#include "TempDir.h"
#include "TestDatabase.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "store/DataModule.h"
#include "store/DatabaseErrorPolicy.h"
#include "store/dataset/Dataset.h"
#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"
#include "transactions/PostingRules.h"
#include "transactions/register/RegisterQuery.h"

#include <QDate>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// A data module on a fresh copy of the shipped database with a cash account, a bank account, a
// credit card and a broker account, and a few budget categories, places and purposes. Message
// boxes of the module are recorded.
class RegisterTestBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetMarks();
        Settings& settings = Settings::instance();
        settings.roundAmounts = 0;
        settings.firstRounding = false;
        settings.confirmDelete = false;
        DatabaseErrorHandler::setMessageSink([this](const QString& text, bool) { handlerMessages << text; });
        module = std::make_unique<Tdm>();
        module->open(TestDatabase::freshCopy(dir.path()));
        module->hooks().showInformation = [this](const QString& text) { informations << text; };
        module->hooks().showError = [this](const QString& text) { errors << text; };
        for (const char* name : {"Cash", "Bank"})
            addAccount("1", name);
        addAccount("2", "Card");
        addAccount("3", "Broker");
        salary = addItem("C1", "Salary", "1", 1);
        groceries = addItem("C1", "Groceries", "2", 1);
        rent = addItem("C1", "Rent", "2", 0);
        market = addItem("C2", "Farmer's Market", "X");
        brien = addItem("C2", "O'Brien's", "X");
        holiday = addItem("C3", "Holiday", "X");
        resetMarks();
    }

    void TearDown() override
    {
        module.reset();
        DatabaseErrorHandler::setMessageSink(nullptr);
        Settings::instance().confirmDelete = true;
        resetMarks();
    }

    static void resetMarks()
    {
        ProcessState& p = ProcessState::instance();
        p.BulkOperation = p.RecordDirty = p.EditInProgress = false;
        p.AutoRecalc = true;
        p.ActualRecalcPending = p.ForecastRecalcPending = p.FullRecalcRequested = p.RecalcCleanupRequested = false;
        p.ShiftSelectPending = false;
        p.BalanceSheetStale = p.NetWorthStale = p.DashByMonthStale = p.DashByYearStale = p.StatementStale = false;
    }

    QVariantList exec(const QString& sql, const QVariantMap& values = {})
    {
        DbStatement statement(module->trWrite(), sql);
        for (auto it = values.begin(); it != values.end(); ++it)
            statement.bind(it.key(), it.value());
        const QVariantList row = statement.execute();
        module->trWrite().commit();
        return row;
    }

    QVariant scalar(const QString& sql, const QVariantMap& values = {})
    {
        DbStatement statement(module->trRead(), sql);
        for (auto it = values.begin(); it != values.end(); ++it)
            statement.bind(it.key(), it.value());
        auto cursor = statement.open();
        return cursor->fetch() ? cursor->value(0) : QVariant();
    }

    int addAccount(const QString& kind, const QString& name, const QVariantMap& groups = {})
    {
        const int id = exec("INSERT INTO ACCOUNTS (ACTYPE, ACNAME) VALUES (:k, :n) RETURNING ACID", {{"k", kind}, {"n", name}})
                           .value(0)
                           .toInt();
        for (auto it = groups.begin(); it != groups.end(); ++it)
            exec(QStringLiteral("UPDATE ACCOUNTS SET %1 = :v WHERE ACID = :id").arg(it.key()), {{"v", it.value()}, {"id", id}});
        return id;
    }

    int addItem(const QString& type, const QString& name, const QString& classCode, int inSubtotals = 0)
    {
        return exec("INSERT INTO TITLES (TITYPE, TICID, TIORDER, TIDSC30, TIDEP) VALUES (:t, :c, 1, :n, :d) RETURNING TIID",
                    {{"t", type}, {"c", classCode}, {"n", name}, {"d", inSubtotals}})
            .value(0)
            .toInt();
    }

    struct Row
    {
        Row(const QDate& d, int t, int c1, const QString& rmk, const QVariantMap& a, const QVariant& p = {},
            const QVariant& u = {}, const QString& status = QStringLiteral("1"))
            : date(d), type(t), category1(c1), comment(rmk), amounts(a), place(p), purpose(u), st(status)
        {
        }
        QDate date;
        int type;
        int category1;
        QString comment;
        QVariantMap amounts;
        QVariant place;
        QVariant purpose;
        QString st;
    };

    int add(const Row& row)
    {
        QStringList columns{"TRST", "TRDATE", "TRTYPEID", "TRCAT1", "TRCAT2", "TRCAT3", "TRRMK"};
        QStringList markers{":st", ":d", ":t", ":c1", ":c2", ":c3", ":rmk"};
        QVariantMap values{{"st", row.st},
                           {"d", row.date},
                           {"t", row.type},
                           {"c1", row.category1 ? QVariant(row.category1) : QVariant()},
                           {"c2", row.place},
                           {"c3", row.purpose},
                           {"rmk", row.comment.isEmpty() ? QVariant() : QVariant(row.comment)}};
        int n = 0;
        for (auto it = row.amounts.begin(); it != row.amounts.end(); ++it, ++n) {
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

    // An expense of the cash account.
    int spend(const QDate& date, double amount, int category, const QString& comment, const QVariant& place = {})
    {
        Row row{date, 2, category, comment, {{"TRDACC01CREAA", amount}}, place};
        return add(row);
    }

    int earn(const QDate& date, double amount, int category, const QString& comment)
    {
        return add(Row{date, 1, category, comment, {{"TRDACC02DEBAA", amount}}});
    }

    Dataset* reg() const { return module->qTransactions(); }

    // The register built for a filter; returns what its rows show: the comment of each row.
    QStringList build(const RegisterFilter& filter, const SubtotalChoice& subtotals = {})
    {
        RegisterQuery(*module).build(filter, subtotals);
        return comments();
    }

    QStringList comments() const
    {
        QStringList out;
        for (int row = 0; row < reg()->rowCount(); ++row)
            out << reg()->valueAt(row, reg()->fieldIndex("TRRMK")).toString();
        return out;
    }

    QVariant cell(int row, const QString& field) const { return reg()->valueAt(row, reg()->fieldIndex(field)); }

    TempDir dir;
    std::unique_ptr<Tdm> module;
    QStringList handlerMessages;
    QStringList informations;
    QStringList errors;
    int salary = 0, groceries = 0, rent = 0, market = 0, brien = 0, holiday = 0;
};
