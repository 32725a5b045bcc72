#pragma once
#include "TempDir.h"
#include "TestDatabase.h"
#include "shell/ParamList.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "store/DataModule.h"
#include "store/DatabaseErrorPolicy.h"
#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

// A data module on a fresh copy of the shipped database; message boxes and the central error
// handler's messages are recorded.
class CategoryFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearMarks();
        Settings::instance().confirmDelete = false;
        DatabaseErrorHandler::setMessageSink([this](const QString& text, bool) { handlerMessages << text; });
        module = std::make_unique<Tdm>();
        module->open(TestDatabase::freshCopy(dir.path()));
        module->hooks().showInformation = [this](const QString& text) { informations << text; };
        module->hooks().showError = [this](const QString& text) { errors << text; };
        clearMarks();
    }

    void TearDown() override
    {
        module.reset();
        DatabaseErrorHandler::setMessageSink(nullptr);
        Settings::instance().confirmDelete = true;
        clearMarks();
    }

    static void clearMarks()
    {
        ProcessState& marks = ProcessState::instance();
        marks.BulkOperation = marks.RecordDirty = marks.EditInProgress = false;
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

    QVariantList row(const QString& sql, const QVariantMap& values = {})
    {
        DbStatement statement(module->trRead(), sql);
        for (auto it = values.begin(); it != values.end(); ++it)
            statement.bind(it.key(), it.value());
        auto cursor = statement.open();
        return cursor->fetch() ? cursor->row() : QVariantList();
    }

    int count(const QString& sql, const QVariantMap& values = {}) { return row(sql, values).value(0).toInt(); }

    int addItem(const QString& type, const QString& name, const QString& classCode = QStringLiteral("X"))
    {
        return exec("INSERT INTO TITLES (TITYPE, TICID, TIORDER, TIDSC30) VALUES (:t, :c, 1, :n) RETURNING TIID",
                    {{"t", type}, {"c", classCode}, {"n", name}})
            .value(0)
            .toInt();
    }

    int addTransactionWith(const QString& categoryColumn, int key)
    {
        return exec(QStringLiteral("INSERT INTO TRANSACTIONS (TRST, TRDATE, TRTYPEID, TRCAT1, %1) "
                                   "VALUES ('1', DATE '2024-03-05', 2, 951, :k) RETURNING TRID")
                        .arg(categoryColumn),
                    {{"k", key}})
            .value(0)
            .toInt();
    }

    TempDir dir;
    std::unique_ptr<Tdm> module;
    QStringList handlerMessages;
    QStringList informations;
    QStringList errors;
};
