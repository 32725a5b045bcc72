#pragma once
#include "DataModuleFixture.h"
#include "shell/ParamList.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "store/DataModule.h"
#include "store/db/DbTransaction.h"

#include <QStringList>
#include <gtest/gtest.h>

// A data module on a fresh copy of the shipped database; message boxes and the central error
// handler's messages are recorded, deletions are not confirmed.
class CategoryFixture : public DataModuleFixture
{
protected:
    void SetUp() override
    {
        Settings::instance().confirmDelete = false;
        DataModuleFixture::SetUp();
    }

    void TearDown() override
    {
        DataModuleFixture::TearDown();
        Settings::instance().confirmDelete = true;
    }

    // The first row of a select; empty when there is none.
    QVariantList row(const QString& sql, const QVariantMap& values = {})
    {
        const std::vector<QVariantList> all = rows(sql, values);
        return all.empty() ? QVariantList() : all.front();
    }

    int count(const QString& sql, const QVariantMap& values = {}) { return scalar(sql, values).toInt(); }

    int addTransactionWith(const QString& categoryColumn, int key)
    {
        return exec(QStringLiteral("INSERT INTO TRANSACTIONS (TRST, TRDATE, TRTYPEID, TRCAT1, %1) "
                                   "VALUES ('1', DATE '2024-03-05', 2, 951, :k) RETURNING TRID")
                        .arg(categoryColumn),
                    {{"k", key}})
            .value(0)
            .toInt();
    }
};
