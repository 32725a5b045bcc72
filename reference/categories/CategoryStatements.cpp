#include "reference/categories/CategoryStatements.h"

namespace CategoryStatements {

QString select()
{
    return QStringLiteral(
        "SELECT TIID, TITYPE, TICID, TIORDER, TIDSC30, TIDEP, TITRUNCATE FROM TITLES\n"
        "WHERE TITYPE = :PTYPE AND COALESCE(TIDEL, 0) = 0\n"
        "ORDER BY TIORDER, TIDSC30");
}

QString insert()
{
    // The number read when the row was created is kept unless it is no longer free (another row
    // took it meanwhile, or a removed row once had it): the database then gives the next one.
    return QStringLiteral(
        "INSERT INTO TITLES (TIID, TITYPE, TICID, TIORDER, TIDSC30, TIDEP, TITRUNCATE, TISYNC)\n"
        "VALUES (IIF(CAST(:TIID AS INTEGER) > COALESCE((SELECT N.TNLASTID FROM TITLE_NUMBERS N WHERE N.TNTYPE = :PTYPE), 0)\n"
        "          AND NOT EXISTS (SELECT 1 FROM TITLES X WHERE X.TITYPE = :PTYPE AND X.TIID = CAST(:TIID AS INTEGER)),\n"
        "          CAST(:TIID AS INTEGER), NULL),\n"
        "  :PTYPE, :TICID, :TIORDER, NULLIF(CAST(:TIDSC30 AS VARCHAR(30)), ''), COALESCE(CAST(:TIDEP AS SMALLINT), 0), 0, 1)\n"
        "RETURNING TIID, TITYPE, TITRUNCATE");
}

QString update()
{
    return QStringLiteral(
        "UPDATE TITLES SET TIDSC30 = NULLIF(CAST(:TIDSC30 AS VARCHAR(30)), ''), TICID = :TICID,\n"
        "  TIDEP = COALESCE(CAST(:TIDEP AS SMALLINT), 0), TITRUNCATE = COALESCE(CAST(:TITRUNCATE AS SMALLINT), 0), TISYNC = 1\n"
        "WHERE TITYPE = :OLD_TITYPE AND TIID = :OLD_TIID");
}

QString markDeleted()
{
    return QStringLiteral("UPDATE TITLES SET TIDEL = 1, TISYNC = 1 WHERE TITYPE = :OLD_TITYPE AND TIID = :OLD_TIID");
}

QString refresh()
{
    return QStringLiteral(
        "SELECT TIID, TITYPE, TICID, TIORDER, TIDSC30, TIDEP, TITRUNCATE FROM TITLES\n"
        "WHERE TITYPE = :TITYPE AND TIID = :TIID");
}

} // namespace CategoryStatements
