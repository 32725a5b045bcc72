/*
 * Checks DatabaseErrorPolicy::decide, which maps a DbError to an action and to the fixed message
 * to show, and pins the wording of two fixed messages. Each case builds a DbError directly from a
 * code, an SQL code, a status vector and a text, so no database is needed.
 */
#include "store/DatabaseErrorPolicy.h"
#include "store/db/DbError.h"

#include <gtest/gtest.h>

using Action = DatabaseErrorPolicy::Action;

TEST(DatabaseErrorPolicy, DecidesByErrorCodeFirstAndTextSecond)
{
    struct Case
    {
        const char* name;
        DbError error;
        Action action;
        QString message;
    };
    // The cases set the order of checks. An I/O code anywhere in the vector is fatal. A user
    // exception or a not-null violation picks its message by the exception or column name in the
    // text. The same text under another code falls through to Raise with an empty message.
    const std::vector<Case> cases = {
        {"io error", DbError(DbError::IoError, -902, {DbError::IoError}, QStringLiteral("I/O error during open")),
         Action::Fatal, DatabaseErrorPolicy::DatabaseProblem},
        {"io error deeper in the vector",
         DbError(335544721, -902, {335544721, DbError::IoError}, QStringLiteral("network or file failure")),
         Action::Fatal, DatabaseErrorPolicy::DatabaseProblem},
        {"currency uniqueness by text",
         DbError(DbError::UserException, -836, {DbError::UserException},
                 QStringLiteral("exception 3\nE_CURRENCY_UNIQUE\nCurrencies must be unique.")),
         Action::Abandon, DatabaseErrorPolicy::CurrenciesUnique},
        {"blank date",
         DbError(DbError::NotNullViolation, -625, {DbError::NotNullViolation},
                 QStringLiteral("validation error for column \"TRANSACTIONS\".\"TRDATE\", value \"*** null ***\"")),
         Action::Abandon, DatabaseErrorPolicy::BlankDate},
        {"null in another column is not the date message",
         DbError(DbError::NotNullViolation, -625, {DbError::NotNullViolation},
                 QStringLiteral("validation error for column \"ACCOUNTS\".\"ACTYPE\", value \"*** null ***\"")),
         Action::Raise, QString()},
        {"account limit",
         DbError(DbError::UserException, -836, {DbError::UserException},
                 QStringLiteral("exception 1\nACCOUNT_NUMBER_LIMIT\nlimit reached")),
         Action::Stop, DatabaseErrorPolicy::AccountLimit},
        {"account limit text without the exception code",
         DbError(DbError::UniqueViolation, -803, {DbError::UniqueViolation}, QStringLiteral("ACCOUNT_NUMBER_LIMIT")),
         Action::Raise, QString()},
        {"anything else", DbError(DbError::UniqueViolation, -803, {DbError::UniqueViolation}, QStringLiteral("dup")),
         Action::Raise, QString()},
    };
    for (const auto& c : cases) {
        const auto decision = DatabaseErrorPolicy::decide(c.error);
        EXPECT_EQ(decision.action, c.action) << c.name;
        EXPECT_EQ(decision.message, c.message) << c.name;
    }
}

TEST(DatabaseErrorPolicy, FixedMessagesKeepTheirStoredLineBreaks)
{
    // The stored messages break lines as "\n\r", in that order, and these checks keep that exact
    // order.
    EXPECT_TRUE(DatabaseErrorPolicy::BlankDate.contains(QStringLiteral("Date.\n\rBlank")));
    EXPECT_TRUE(DatabaseErrorPolicy::AccountLimit.startsWith(QStringLiteral("Tallicor supports only 30 accounts of each type.\n\r")));
}
