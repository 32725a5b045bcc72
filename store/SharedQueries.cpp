#include "store/SharedQueries.h"

QString SharedQueries::params()
{
    return QStringLiteral(
        "SELECT CAST(PANAME AS VARCHAR(60)) AS PNAME, CAST(PADATA AS VARCHAR(255)) AS PVALUE FROM PARAMS\n"
        "UNION ALL\n"
        "SELECT TIDSC60, TIDSC30 FROM TITLES WHERE TITYPE = 'GO' AND TIDSC60 IS NOT NULL\n"
        "ORDER BY 1");
}

QString SharedQueries::paramRow(const QString& name)
{
    // The name is one of the program's own parameter names, never user input.
    return QStringLiteral("SELECT PANAME, PADATA FROM PARAMS\nWHERE PANAME = '%1'").arg(name);
}

QString SharedQueries::paramUpdate()
{
    return QStringLiteral("UPDATE PARAMS SET PADATA = :PADATA WHERE PANAME = :OLD_PANAME");
}

QString SharedQueries::currencies()
{
    return QStringLiteral("SELECT CUCODE, CUDSC30 FROM CURRENCIES\nORDER BY CUCODE");
}

QString SharedQueries::transactionTypes()
{
    return QStringLiteral("SELECT TIID, TICID, TIDSC30, TIORDER FROM TITLES\nWHERE TITYPE = 'TR'\nORDER BY TIORDER");
}

QString SharedQueries::transactionTypesOffered()
{
    return QStringLiteral(
        "SELECT TIID, TICID, TIDSC30, TIORDER FROM TITLES\n"
        "WHERE TITYPE = 'TR' AND (TICID NOT IN ('R', 'S', 'F', 'A')\n"
        "  OR (TICID = 'R' AND :reimbursements = 'True')\n"
        "  OR (TICID = 'S' AND :special = 'True')\n"
        "  OR (TICID = 'F' AND :future = 'True'))\n"
        "ORDER BY TIORDER");
}

QString SharedQueries::categoryLookup(const QString& titleType)
{
    // titleType is one of "C1", "C2", "C3", fixed by the program.
    return QStringLiteral(
               "SELECT TIID, TIDSC30, TICID, TIORDER, TIDEP FROM TITLES\n"
               "WHERE TITYPE = '%1' AND COALESCE(TIDEL, 0) = 0\n"
               "ORDER BY TIDSC30")
        .arg(titleType);
}

QString SharedQueries::accountKinds()
{
    return QStringLiteral("SELECT TIID, TIDSC30 FROM TITLES\nWHERE TITYPE = 'AT'\nORDER BY TIID");
}

QString SharedQueries::accountGroups()
{
    return QStringLiteral("SELECT TIID, TITYPE, TIDSC30, TIORDER FROM TITLES\nWHERE TITYPE = 'AG'\nORDER BY TIORDER");
}

QString SharedQueries::accountGroupUpdate()
{
    return QStringLiteral("UPDATE TITLES SET TIDSC30 = :TIDSC30 WHERE TITYPE = 'AG' AND TIID = :OLD_TIID");
}

QString SharedQueries::accountGroupRefresh()
{
    return QStringLiteral("SELECT TIID, TITYPE, TIDSC30, TIORDER FROM TITLES\nWHERE TITYPE = 'AG' AND TIID = :TIID");
}

QString SharedQueries::recurrenceTypes()
{
    return QStringLiteral("SELECT TICID, TIDSC30 FROM TITLES\nWHERE TITYPE = 'RE'\nORDER BY TIORDER");
}

QString SharedQueries::dateFormats()
{
    return QStringLiteral(
        "SELECT TIID, TIDSC30 FROM TITLES\nWHERE TITYPE = 'DF' AND COALESCE(TIDEL, 0) = 0\nORDER BY TIORDER");
}

QString SharedQueries::years()
{
    return QStringLiteral(
        "SELECT DISTINCT TIORDER AS FYEAR, TIDSC30 FROM TITLES\nWHERE TITYPE = :titype\nORDER BY 1");
}

QString SharedQueries::nextCatId()
{
    return QStringLiteral(
        "SELECT COALESCE(MAX(TIID), 0) + 1 AS NEXTID FROM TITLES\nWHERE TITYPE = :titype AND COALESCE(TISYS, 0) < 1");
}
