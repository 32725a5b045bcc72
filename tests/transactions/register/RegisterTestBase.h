#pragma once
#include "DataModuleFixture.h"
#include "shell/Settings.h"
#include "store/DataModule.h"
#include "store/dataset/Dataset.h"
#include "store/db/DbTransaction.h"
#include "transactions/PostingRules.h"
#include "transactions/register/RegisterQuery.h"

#include <QDate>
#include <QStringList>
#include <gtest/gtest.h>

// A data module on a fresh copy of the shipped database with a cash account, a bank account, a
// credit card and a broker account, and a few budget categories, places and purposes. Message
// boxes of the module are recorded; deletions are not confirmed.
class RegisterTestBase : public DataModuleFixture
{
protected:
    void SetUp() override
    {
        Settings::instance().confirmDelete = false;
        DataModuleFixture::SetUp();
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
        DataModuleFixture::TearDown();
        Settings::instance().confirmDelete = true;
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
        QVariantMap columns = row.amounts;
        columns.insert("TRST", row.st);
        columns.insert("TRDATE", row.date);
        columns.insert("TRTYPEID", row.type);
        columns.insert("TRCAT1", row.category1 ? QVariant(row.category1) : QVariant());
        columns.insert("TRCAT2", row.place);
        columns.insert("TRCAT3", row.purpose);
        columns.insert("TRRMK", row.comment.isEmpty() ? QVariant() : QVariant(row.comment));
        return insert("TRANSACTIONS", columns, "TRID").toInt();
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
        reg()->fetchAllRows(); // a large register opens on its last rows; these tests look at all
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

    int salary = 0, groceries = 0, rent = 0, market = 0, brien = 0, holiday = 0;
};
