/*
 * Holds the SQL text shared by several datasets; each function returns a new string, a few with a
 * title type or column filled in through arg, most with named parameters the caller binds. The
 * update and delete statements find their row through OLD_ parameters, so a key column can be
 * changed in the same statement. Inserts and updates return the key as stored, and each refresh
 * query selects one row by that key. The filter queries read only transactions with TRST '1' whose
 * TRDATE lies between :DateFrom and :DateThru.
 */
#include "store/SharedQueries.h"

// The casts in the first branch give the union its column types, so the GO branch's TIDSC60 and
// TIDSC30 are returned as a 60- and a 255-character text; ORDER BY 1 sorts the merged rows by
// name.
QString SharedQueries::params()
{
    // One row per name: an option shared with the mobile client hides a PARAMS row of the same
    // name, as SET_PARAM stores such a name there.
    return QStringLiteral(
        "SELECT CAST(P.PANAME AS VARCHAR(60)) AS PNAME, CAST(P.PADATA AS VARCHAR(255)) AS PVALUE FROM PARAMS P\n"
        "WHERE NOT EXISTS (SELECT 1 FROM TITLES G WHERE G.TITYPE = 'GO' AND G.TIDSC60 = P.PANAME)\n"
        "UNION ALL\n"
        "SELECT TIDSC60, TIDSC30 FROM TITLES WHERE TITYPE = 'GO' AND TIDSC60 IS NOT NULL\n"
        "ORDER BY 1");
}

QString SharedQueries::paramRow(const QString& name)
{
    // The name is one of the program's own parameter names, never user input.
    return QStringLiteral("SELECT PANAME, PADATA FROM PARAMS\nWHERE PANAME = '%1'").arg(name);
}

// Only PADATA is written; the name serves just to find the row, so a parameter cannot be renamed
// through this statement.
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

// Types of class R, S and F show only when their bound flag is the text 'True', and class A has no
// branch at all, so it is never offered: with :future = 'False' every F type is hidden.
QString SharedQueries::transactionTypesOffered()
{
    return QStringLiteral(
        "SELECT TIID, TICID, TIDSC30, TIORDER FROM TITLES\n"
        "WHERE TITYPE = 'TR' AND (TICID NOT IN ('R', 'S', 'F', 'A')\n"
        "  OR (TICID = 'R' AND CAST(:reimbursements AS VARCHAR(10)) = 'True')\n"
        "  OR (TICID = 'S' AND CAST(:special AS VARCHAR(10)) = 'True')\n"
        "  OR (TICID = 'F' AND CAST(:future AS VARCHAR(10)) = 'True'))\n"
        "ORDER BY TIORDER");
}

// A row whose TIDEL is null or 0 is listed; any other value leaves it out. The list is sorted by
// description, not by TIORDER.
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
    // The TITYPE test keeps an equal TIID of another title type from being renamed.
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

// DISTINCT applies to the year and description together, so one year with two descriptions gives
// two rows.
QString SharedQueries::years()
{
    return QStringLiteral(
        "SELECT DISTINCT TIORDER AS FYEAR, TIDSC30 FROM TITLES\nWHERE TITYPE = :titype\nORDER BY 1");
}

// MAXVALUE picks the larger source: with TIIDs up to 12 and TNLASTID 15 the result is 16; with no
// such rows and no TITLE_NUMBERS row it is 1.
QString SharedQueries::nextCatId()
{
    return QStringLiteral(
        // Numbers handed out before stay used even when their rows were purged.
        "SELECT MAXVALUE(COALESCE(MAX(T.TIID), 0),\n"
        "  COALESCE((SELECT N.TNLASTID FROM TITLE_NUMBERS N WHERE N.TNTYPE = :titype), 0)) + 1 AS NEXTID\n"
        "FROM TITLES T WHERE T.TITYPE = :titype AND COALESCE(T.TISYS, 0) < 1");
}

QString SharedQueries::currencyInsert()
{
    return QStringLiteral("INSERT INTO CURRENCIES (CUCODE, CUDSC30) VALUES (:CUCODE, :CUDSC30) RETURNING CUCODE");
}

QString SharedQueries::currencyUpdate()
{
    return QStringLiteral("UPDATE CURRENCIES SET CUCODE = :CUCODE, CUDSC30 = :CUDSC30 WHERE CUCODE = :OLD_CUCODE "
                          "RETURNING CUCODE");
}

QString SharedQueries::currencyDelete()
{
    return QStringLiteral("DELETE FROM CURRENCIES WHERE CUCODE = :OLD_CUCODE");
}

QString SharedQueries::currencyRefresh()
{
    return QStringLiteral("SELECT CUCODE, CUDSC30 FROM CURRENCIES WHERE CUCODE = :CUCODE");
}

QString SharedQueries::rates()
{
    return QStringLiteral("SELECT RDFROM, RDTO, RDRATE FROM RATES_DISPLAY\nORDER BY RDFROM, RDTO");
}

// Both codes are stored upper-cased and trimmed, so 'usd' is saved as 'USD'; RETURNING gives that
// stored key back, which can differ from the typed text.
QString SharedQueries::rateInsert()
{
    return QStringLiteral("INSERT INTO RATES_DISPLAY (RDFROM, RDTO, RDRATE) "
                          "VALUES (UPPER(TRIM(CAST(:RDFROM AS VARCHAR(3)))), UPPER(TRIM(CAST(:RDTO AS VARCHAR(3)))), :RDRATE) RETURNING RDFROM, RDTO");
}

QString SharedQueries::rateUpdate()
{
    return QStringLiteral("UPDATE RATES_DISPLAY SET RDFROM = UPPER(TRIM(CAST(:RDFROM AS VARCHAR(3)))), RDTO = UPPER(TRIM(CAST(:RDTO AS VARCHAR(3)))), "
                          "RDRATE = :RDRATE WHERE RDFROM = :OLD_RDFROM AND RDTO = :OLD_RDTO RETURNING RDFROM, RDTO");
}

// The pair as it was before the edit identifies the row, the same as in the update.
QString SharedQueries::rateDelete()
{
    return QStringLiteral("DELETE FROM RATES_DISPLAY WHERE RDFROM = :OLD_RDFROM AND RDTO = :OLD_RDTO");
}

QString SharedQueries::rateRefresh()
{
    return QStringLiteral("SELECT RDFROM, RDTO, RDRATE FROM RATES_DISPLAY WHERE RDFROM = :RDFROM AND RDTO = :RDTO");
}

// TYPEID is compared as text with TICID, so type 3 offers class '3' only, while type 7 offers
// classes '7' and '4'.
QString SharedQueries::category1Dropdown()
{
    return QStringLiteral(
        "SELECT TIID, TIDSC30, TICID, TIORDER FROM TITLES\n"
        "WHERE TITYPE = 'C1' AND COALESCE(TIDEL, 0) = 0\n"
        "  AND (TICID = CAST(CAST(:TYPEID AS INTEGER) AS VARCHAR(11)) OR (CAST(:TYPEID AS INTEGER) = 7 AND TICID = '4'))\n"
        "ORDER BY TIORDER, TIDSC30");
}

// Column 1 uses the budget query; in it, C1 rows with TIORDER 950 and class '1' or '2' show a
// fixed name in place of their own.
QString SharedQueries::categoryFilter(int column)
{
    // The "Other" budget categories are told apart by their class; items 1002 and 1003 are not offered.
    static const char* const budget =
        "SELECT DISTINCT C.TIID, IIF(C.TIORDER = 950 AND C.TICID IN ('1', '2'), IIF(C.TICID = '1', 'Other Income', 'Other Expenses'), C.TIDSC30) "
        "AS TIDSC30\n"
        "FROM TRANSACTIONS T JOIN TITLES C ON C.TITYPE = 'C1' AND C.TIID = T.TRCAT1\n"
        "WHERE T.TRST = '1' AND T.TRDATE >= :DateFrom AND T.TRDATE <= :DateThru AND T.TRCAT1 NOT IN (1002, 1003)\n"
        "--  and Grid Filter\n"
        "ORDER BY 2";
    static const char* const other =
        "SELECT DISTINCT C.TIID, C.TIDSC30\n"
        "FROM TRANSACTIONS T JOIN TITLES C ON C.TITYPE = '%1' AND C.TIID = T.%2\n"
        "WHERE T.TRST = '1' AND T.TRDATE >= :DateFrom AND T.TRDATE <= :DateThru\n"
        "--  and Grid Filter\n"
        "ORDER BY 2";
    if (column == 1)
        return QLatin1String(budget);
    // Any column other than 1 and 2 reads the C3 titles through TRCAT3.
    return QLatin1String(other).arg(column == 2 ? QStringLiteral("C2") : QStringLiteral("C3"),
                                    column == 2 ? QStringLiteral("TRCAT2") : QStringLiteral("TRCAT3"));
}

// Only remarks that are not null are listed, each once.
QString SharedQueries::remarkFilter()
{
    return QStringLiteral(
        "SELECT DISTINCT T.TRRMK\n"
        "FROM TRANSACTIONS T\n"
        "WHERE T.TRST = '1' AND T.TRDATE >= :DateFrom AND T.TRDATE <= :DateThru AND T.TRRMK IS NOT NULL\n"
        "--  and Grid Filter\n"
        "ORDER BY 1");
}

// Sorted by TIORDER, the third column, so the list follows the types' order and not their names.
QString SharedQueries::typeFilter()
{
    return QStringLiteral(
        "SELECT DISTINCT I.TIID, I.TIDSC30, I.TIORDER\n"
        "FROM TRANSACTIONS T JOIN TITLES I ON I.TITYPE = 'TR' AND I.TIID = T.TRTYPEID\n"
        "WHERE T.TRST = '1' AND T.TRDATE >= :DateFrom AND T.TRDATE <= :DateThru\n"
        "--  and Grid Filter\n"
        "ORDER BY 3");
}
