/*
 * Brings the monthly sums up to date by running MONTH_SUMS_REFRESH in a snapshot transaction that
 * is committed only when the procedure succeeds; a database error is handled first, then thrown on
 * to the caller.
 */
#include "dashboards/NetWorthMonthSums.h"

#include "store/DataModule.h"
#include "store/DatabaseErrorPolicy.h"
#include "store/db/DbError.h"
#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"

namespace MonthSums {

void refresh(Tdm& module)
{
    try {
        DbTransaction snapshot(module.database(), DbTransaction::Mode::Snapshot);
        DbStatement(snapshot, QStringLiteral("EXECUTE PROCEDURE MONTH_SUMS_REFRESH")).execute();
        snapshot.commit();
    } catch (const DbError& error) {
        DatabaseErrorHandler::handle(error);
        throw;
    }
}

} // namespace MonthSums
