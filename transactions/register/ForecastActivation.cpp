/*
 * Runs the activation procedure for each forecast id inside the module's write transaction, and
 * commits only after every id has succeeded.
 */
#include "transactions/register/ForecastActivation.h"

#include "store/DataModule.h"
#include "store/DatabaseErrorPolicy.h"
#include "store/db/DbError.h"
#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"

namespace {

void rollbackQuietly(DbTransaction& write)
{
    try {
        // A failing rollback is ignored so that the original exception is the one that propagates.
        write.rollback();
    } catch (const DbError&) {
        // the first error is the one to report
    }
}

} // namespace

void ForecastActivation::activate(Tdm& module, const QList<int>& forecastIds)
{
    // An empty list returns without touching the write transaction.
    if (forecastIds.isEmpty())
        return;
    DbTransaction& write = module.trWrite();
    try {
        for (int id : forecastIds) {
            DbStatement statement(write, QStringLiteral("EXECUTE PROCEDURE ACTIVATEFUTURETRANSACTIONS(:PID)"));
            statement.bind(QStringLiteral("PID"), id);
            statement.execute();
        }
        write.commit();
    } catch (const DbError& error) {
        rollbackQuietly(write);
        DatabaseErrorHandler::handle(error);
        // Database errors go to the central handler before being rethrown; other exceptions are
        // only rolled back and rethrown.
        throw;
    } catch (...) {
        rollbackQuietly(write);
        throw;
    }
}
