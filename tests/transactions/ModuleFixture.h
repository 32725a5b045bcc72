#pragma once
#include "DataModuleFixture.h"
#include "RunningBalances.h"
#include "reference/AccountKind.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "store/DataModule.h"
#include "store/dataset/Dataset.h"
#include "store/db/DbTransaction.h"

#include <QDate>
#include <QStringList>
#include <gtest/gtest.h>
#include <map>
#include <vector>

// The data module fixture with the checks the transaction and account tests share.
class ModuleFixture : public DataModuleFixture
{
protected:
    void recalculateAll() { module->executeProcedure(QStringLiteral("RECALCULATERANSACTIONBALANCES")); }

    // Every running balance of the actual rows, then the forecast rows, worked out here from the
    // amount columns themselves and compared with what the database stored; no row is left
    // marked for recalculation.
    void expectBalancesAreRunningSums()
    {
        RunningBalances::expect(rows(RunningBalances::select()));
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

    // The accounts of a kind as "slot:name" in slot order.
    QStringList namesInSlotOrder(const QString& kindCode)
    {
        QStringList names;
        for (const QVariantList& row :
             rows("SELECT ACNAME, ACORDERINGRID FROM ACCOUNTS WHERE ACTYPE = :k ORDER BY ACORDERINGRID", {{"k", kindCode}}))
            names << QStringLiteral("%1:%2").arg(row.value(1).toInt()).arg(row.value(0).toString());
        return names;
    }
};
