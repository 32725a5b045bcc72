/*
 * Sorts a database error into one of four actions and carries it out. decide tests the cases in a
 * fixed order and returns the first match, or Raise with no message. handle passes every other
 * action's message to one process-wide sink and then throws SilentAbort, while Raise returns so
 * the caller can rethrow. The default sink writes to stderr and ends the process on a fatal
 * message.
 */
#include "store/DatabaseErrorPolicy.h"

#include "store/dataset/RecordSet.h"
#include "store/db/DbError.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

// Line breaks are kept as the messages were always written ("\n\r").
const QString DatabaseErrorPolicy::DatabaseProblem = QStringLiteral("Database problem!");
const QString DatabaseErrorPolicy::CurrenciesUnique = QStringLiteral("Currencies must be unique.");
const QString DatabaseErrorPolicy::BlankDate =
    QStringLiteral("Validation error for column Date.\n\rBlank is not allowed. Please, enter a valid date.");
const QString DatabaseErrorPolicy::AccountLimit =
    QStringLiteral("Tallicor supports only 30 accounts of each type.\n\rThe only workaround is to group several "
                   "accounts under one name.");

DatabaseErrorPolicy::Decision DatabaseErrorPolicy::decide(const DbError& error)
{
    const QString text = error.text();
    // Tested first, by the primary code or any code the error carries, so an input/output failure
    // is fatal whatever its text also matches.
    if (error.gdsCode() == DbError::IoError || error.hasCode(DbError::IoError))
        return {Action::Fatal, DatabaseProblem};
    if (text.contains(CurrenciesUnique))
        return {Action::Abandon, CurrenciesUnique};
    // All three tests must hold: a null in another column, or a TRDATE message without the null
    // marker, falls through to Raise.
    if (error.gdsCode() == DbError::NotNullViolation && text.contains(QLatin1String("TRDATE")) &&
        text.contains(QLatin1String("*** null ***")))
        return {Action::Abandon, BlankDate};
    if (error.gdsCode() == DbError::UserException && text.contains(QLatin1String("ACCOUNT_NUMBER_LIMIT")))
        return {Action::Stop, AccountLimit};
    return {Action::Raise, {}};
}

DatabaseErrorHandler::MessageSink& DatabaseErrorHandler::sink()
{
    // A function-local static, so the default exists on first use and setMessageSink overwrites
    // this same object.
    static MessageSink s = [](const QString& text, bool fatal) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        if (fatal)
            std::exit(0);
    };
    return s;
}

void DatabaseErrorHandler::setMessageSink(MessageSink s)
{
    sink() = std::move(s);
}

void DatabaseErrorHandler::handle(const DbError& error)
{
    const auto decision = DatabaseErrorPolicy::decide(error);
    switch (decision.action) {
    case DatabaseErrorPolicy::Action::Raise:
        return;
    case DatabaseErrorPolicy::Action::Fatal:
        sink()(decision.message, true);
        // A sink that returns from a fatal message still must not let the operation go on.
        throw SilentAbort();
    case DatabaseErrorPolicy::Action::Abandon:
    case DatabaseErrorPolicy::Action::Stop:
        sink()(decision.message, false);
        throw SilentAbort();
    }
}
