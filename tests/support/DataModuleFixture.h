#pragma once
#include "QtPrinters.h"
#include "TempDir.h"
#include "store/DataModule.h"
#include "store/DatabaseErrorPolicy.h"

#include <QDate>
#include <QStringList>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

// A data module on a fresh copy of the shipped database, with recorders in place of the message
// boxes, the wait window, the status panels and the central handler's messages. The process-wide
// marks start clear, and amounts stay as typed (rounding to cents) unless a test says otherwise.
class DataModuleFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    static void resetMarks();

    // A statement on the write transaction, committed; returns its output row.
    QVariantList exec(const QString& sql, const QVariantMap& values = {});
    // All rows of a select on the read transaction.
    std::vector<QVariantList> rows(const QString& sql, const QVariantMap& values = {});
    // First column of the first row; an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantMap& values = {});
    // A row of a table from its column values, committed; returns the value of `returning`.
    QVariant insert(const QString& table, const QVariantMap& columns, const QString& returning);

    int addAccount(const QString& kindCode, const QString& name, double openingBalance = 0);
    // A named item (TITLES) of a type and class; inSubtotals sets TIDEP.
    int addItem(const QString& type, const QString& name, const QString& classCode = QStringLiteral("X"),
                int inSubtotals = 0);
    // A stored transaction row of kind st ('1', '0', 'A'..'H') with amounts by column name.
    int addTransaction(const QString& st, const QDate& date, int type, const QVariantMap& amounts,
                       const QVariant& category1 = QVariant());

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
