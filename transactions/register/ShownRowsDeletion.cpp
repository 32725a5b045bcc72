/*
 * Deletes the rows the register's filter selects, but only while their number still equals the
 * number shown. The check is made twice on the write transaction: a COUNT with the same WHERE text
 * and bound values before the DELETE, and the DELETE's affected-row count after it. Either
 * mismatch rolls back and returns with deleted false and selected set to the count found.
 */
#include "transactions/register/ShownRowsDeletion.h"

#include "store/DataModule.h"
#include "store/DatabaseErrorPolicy.h"
#include "store/db/DbError.h"
#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"
#include "transactions/register/RegisterFilter.h"

const QString ShownRowsDeletion::ChangedMessage = QStringLiteral(
    "The transactions changed since they were shown (%1 shown, %2 found now).\r\n"
    "Nothing was deleted. Please look at the refreshed list and delete again.");

QString ShownRowsDeletion::statement(const RegisterFilter& filter)
{
    return QStringLiteral("DELETE FROM TRANSACTIONS T\nWHERE %1").arg(filter.whereClause());
}

ShownRowsDeletion::Result ShownRowsDeletion::run(Tdm& module, const RegisterFilter& filter, int shownRows)
{
    Result result;
    result.expected = shownRows;
    const QVariantMap values = filter.whereValues();
    // A value is bound only where the statement has that parameter, so filter values the text does
    // not use are skipped.
    const auto bindAll = [&values](DbStatement& statement) {
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            if (statement.hasParameter(it.key()))
                statement.bind(it.key(), it.value());
        }
    };
    DbTransaction& write = module.trWrite();
    try {
        {
            DbStatement count(write, QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS T\nWHERE %1").arg(filter.whereClause()));
            bindAll(count);
            auto cursor = count.open();
            result.selected = cursor->fetch() ? cursor->value(0).toInt() : 0;
        }
        // For example, 40 shown and 42 counted rolls back and returns 40 and 42 for
        // ChangedMessage.
        if (result.selected != shownRows) {
            write.rollback();
            return result;
        }
        DbStatement remove(write, statement(filter));
        bindAll(remove);
        remove.execute();
        // The second check catches rows that changed between the count and the delete.
        result.selected = static_cast<int>(remove.affectedRows());
        if (result.selected != shownRows) {
            write.rollback();
            return result;
        }
        write.commit();
        result.deleted = true;
        return result;
    } catch (const DbError& e) {
        // A failing rollback is swallowed so that the original error is the one rethrown.
        try {
            write.rollback();
        } catch (const DbError&) {
            // the first error is the one to report
        }
        DatabaseErrorHandler::handle(e);
        throw;
    }
}
