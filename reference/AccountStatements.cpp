/*
 * Builds the SQL text for the account lists. The select joins each account of one kind to its row
 * in a balance view and filters by the kind's code. The insert writes that code as the account's
 * type and fills the defaults. The update and delete find the row by its old ACID. Investment
 * accounts read their own balance view; debit and credit share one.
 */
#include "reference/AccountStatements.h"

namespace AccountStatements {

QString select(AccountKind kind)
{
    // The view is the outer side of the join, so its sums are taken once for the whole list.
    const QString view = kind == AccountKind::Investment ? QStringLiteral("V_BALANCE_BY_ACCOUNT_INV")
                                                         : QStringLiteral("V_BALANCE_BY_ACCOUNT");
    // TYPEDESC comes from a scalar subquery on the 'AT' titles, with ACTYPE cast to integer to
    // match TIID. Rows come back in slot order, so row 0 is the account with the lowest
    // ACORDERINGRID.
    return QStringLiteral(
               "SELECT A.ACID, A.ACNAME, A.ACTYPE,\n"
               "  (SELECT K.TIDSC30 FROM TITLES K WHERE K.TITYPE = 'AT' AND K.TIID = CAST(A.ACTYPE AS INTEGER)) AS TYPEDESC,\n"
               "  V.TRBAL, A.ACBALANCE, A.ACBALANCEDATE, A.ACCURR, A.ACENABLED, A.ACORDERINGRID, A.ACSYNCENABLED,\n"
               "  A.ACGROUP1, A.ACGROUP2, A.ACGROUP3, A.ACGROUP4, A.ACGROUP5,\n"
               "  A.ACSTATEMENT, A.ACSTATEMENTCOUNT, A.ACSTATEMENTPATH\n"
               "FROM %1 V JOIN ACCOUNTS A ON A.ACID = V.ACID\n"
               "WHERE V.ACTYPE1 = '%2'\n"
               "ORDER BY A.ACORDERINGRID")
        .arg(view, AccountKinds::code(kind));
}

QString insert(AccountKind kind)
{
    // An empty balance is stored as 0, an empty enabled or sync flag as 1, and empty groups or
    // statement flag as 0, all through COALESCE. ACORDERINGRID is returned so the posted row holds
    // the slot that was stored.
    return QStringLiteral(
               "INSERT INTO ACCOUNTS (ACID, ACNAME, ACTYPE, ACBALANCE, ACBALANCEDATE, ACCURR, ACENABLED, ACORDERINGRID,\n"
               "  ACSYNCENABLED, ACGROUP1, ACGROUP2, ACGROUP3, ACGROUP4, ACGROUP5, ACSTATEMENT)\n"
               "VALUES (:ACID, :ACNAME, '%1', COALESCE(CAST(:ACBALANCE AS DOUBLE PRECISION), 0), :ACBALANCEDATE, :ACCURR,\n"
               "  COALESCE(CAST(:ACENABLED AS SMALLINT), 1), :ACORDERINGRID, COALESCE(CAST(:ACSYNCENABLED AS SMALLINT), 1),\n"
               "  COALESCE(CAST(:ACGROUP1 AS SMALLINT), 0), COALESCE(CAST(:ACGROUP2 AS SMALLINT), 0),\n"
               "  COALESCE(CAST(:ACGROUP3 AS SMALLINT), 0), COALESCE(CAST(:ACGROUP4 AS SMALLINT), 0),\n"
               "  COALESCE(CAST(:ACGROUP5 AS SMALLINT), 0), COALESCE(CAST(:ACSTATEMENT AS SMALLINT), 0))\n"
               "RETURNING ACORDERINGRID")
        .arg(AccountKinds::code(kind));
}

QString update()
{
    // The row is found by OLD_ACID, the key as it was read. Only the balance falls back to 0 when
    // empty; the other columns are written as given.
    return QStringLiteral(
        "UPDATE ACCOUNTS SET ACNAME = :ACNAME, ACBALANCE = COALESCE(CAST(:ACBALANCE AS DOUBLE PRECISION), 0),\n"
        "  ACBALANCEDATE = :ACBALANCEDATE, ACCURR = :ACCURR, ACENABLED = :ACENABLED, ACSYNCENABLED = :ACSYNCENABLED,\n"
        "  ACGROUP1 = :ACGROUP1, ACGROUP2 = :ACGROUP2, ACGROUP3 = :ACGROUP3, ACGROUP4 = :ACGROUP4, ACGROUP5 = :ACGROUP5,\n"
        "  ACSTATEMENT = :ACSTATEMENT\n"
        "WHERE ACID = :OLD_ACID");
}

QString remove()
{
    return QStringLiteral("DELETE FROM ACCOUNTS WHERE ACID = :OLD_ACID");
}

} // namespace AccountStatements
