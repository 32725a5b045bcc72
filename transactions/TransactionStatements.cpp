/*
 * Builds the SQL text for the three transaction datasets: register rows (TRST '1'), forecast rows
 * (TRST '0') and scheduled definitions (TRST 'A' to 'H'). Register and forecast statements share
 * one column layout (columnLines) and one set of balanced* builders, which take the TRST literal
 * and the list of amount columns read. The amount list decides which amount columns appear in the
 * select and refresh, which ones an update writes, and which ones an insert fills rather than
 * leaving NULL. Scheduled statements have their own column text, with all amounts but no balance
 * or computed columns.
 */
#include "transactions/TransactionStatements.h"

#include "reference/AccountKind.h"

#include <QSet>
#include <QStringList>

namespace TransactionStatements {

namespace {

const QString Double = QStringLiteral("DOUBLE PRECISION");
const QString Integer = QStringLiteral("INTEGER");

// Computed balances of the register: nulls count as 0.
struct Computed
{
    const char* name;
    const char* expression;
};
// The order here fixes both the select's last line and the tail of registerColumns(). Because of
// COALESCE, TRBALANCE NULL with TRBALREIM 5 gives TRBALPROJREIM 5, not NULL.
const Computed computedColumns[] = {
    {"TRACCAA", "COALESCE(T.TRDACCAA, 0) + COALESCE(T.TRCACCAA, 0) + COALESCE(T.TRIACCAA, 0)"},
    {"TRBALPROJREIM", "COALESCE(T.TRBALANCE, 0) + COALESCE(T.TRBALREIM, 0)"},
    {"TRBALPROJSPEC", "COALESCE(T.TRBALANCE, 0) + COALESCE(T.TRBALSPEC, 0)"},
    {"TRBALPROJ", "COALESCE(T.TRBALANCE, 0) + COALESCE(T.TRBALREIM, 0) + COALESCE(T.TRBALSPEC, 0)"},
    {"TRBALTOTAL", "COALESCE(T.TRBALANCE, 0) + COALESCE(T.TRBALINV, 0)"},
    {"TRBALPROJREIMINV", "COALESCE(T.TRBALANCE, 0) + COALESCE(T.TRBALREIM, 0) + COALESCE(T.TRBALINV, 0)"},
    {"TRBALPROJSPECINV", "COALESCE(T.TRBALANCE, 0) + COALESCE(T.TRBALSPEC, 0) + COALESCE(T.TRBALINV, 0)"},
    {"TRBALPROJINV",
     "COALESCE(T.TRBALANCE, 0) + COALESCE(T.TRBALREIM, 0) + COALESCE(T.TRBALSPEC, 0) + COALESCE(T.TRBALINV, 0)"},
};

// Shared by the register, forecast and scheduled selects. TRFY, TRPN and TRWEEK are read here but
// are never in any insert column list or update SET.
const QStringList keyColumns = {
    QStringLiteral("TRID"), QStringLiteral("TRST"), QStringLiteral("TRTYPEID"), QStringLiteral("TRTYPE"),
    QStringLiteral("TRDATE"), QStringLiteral("TRFY"), QStringLiteral("TRPN"), QStringLiteral("TRWEEK"),
    QStringLiteral("TRORDER")};
// TRHIGHLIGHT, TRRECALC and TRRECALCSOFT are not bound on insert: the insert writes the literals
// 0, 1 and 2.
const QStringList detailColumns = {
    QStringLiteral("TRCAT1"), QStringLiteral("TRCAT2"), QStringLiteral("TRCAT3"), QStringLiteral("TRRMK"),
    QStringLiteral("TRHIGHLIGHT"), QStringLiteral("TRRECALC"), QStringLiteral("TRRECALCSOFT")};
// Read only: no insert or update here names these balance columns.
const QStringList balanceColumns = {
    QStringLiteral("TRDACCAA"), QStringLiteral("TRCACCAA"), QStringLiteral("TRIACCAA"), QStringLiteral("TRBALDEB"),
    QStringLiteral("TRBALCRE"), QStringLiteral("TRBALANCE"), QStringLiteral("TRBALREIM"), QStringLiteral("TRBALSPEC"),
    QStringLiteral("TRBALINV")};

// Only key and detail columns are passed here. Every name not matched falls to INTEGER, for
// example TRID, TRORDER and TRCAT1.
QString typeOf(const QString& column)
{
    if (column == QLatin1String("TRST") || column == QLatin1String("TRTYPE"))
        return QStringLiteral("CHAR(1)");
    if (column == QLatin1String("TRDATE"))
        return QStringLiteral("DATE");
    if (column == QLatin1String("TRRMK"))
        return QStringLiteral("VARCHAR(200)");
    if (column == QLatin1String("TRHIGHLIGHT"))
        return QStringLiteral("SMALLINT");
    return Integer;
}

// Prefixes the T alias of the selects and joins with commas. An empty list gives an empty string.
QString qualified(const QStringList& columns)
{
    QStringList out;
    for (const QString& c : columns)
        out << QStringLiteral("T.") + c;
    return out.join(QStringLiteral(", "));
}

// The amount columns of a kind, in table order, that are among those read.
QStringList amountsOf(AccountKind kind, const QSet<QString>& read)
{
    QStringList out;
    // The output order comes from the slot loop (slot 1 debit, slot 1 credit, slot 2 debit, …),
    // not from the caller's list. This is why registerAmountLines accepts the amounts in any
    // order.
    for (int slot = 1; slot <= AccountKinds::SlotCount; ++slot) {
        for (const QString& c : {AccountKinds::debitColumn(kind, slot), AccountKinds::creditColumn(kind, slot)}) {
            if (read.contains(c))
                out << c;
        }
    }
    return out;
}

QSet<QString> setOf(const QStringList& columns)
{
    return QSet<QString>(columns.cbegin(), columns.cend());
}

QString amountLine(AccountKind kind, const QSet<QString>& read)
{
    const QStringList columns = amountsOf(kind, read);
    if (columns.isEmpty())
        return QStringLiteral("  -- no %1 amounts").arg(AccountKinds::letter(kind));
    return QStringLiteral("  ") + qualified(columns) + QLatin1Char(',');
}

// Lines 2..8 of the register's select; the forecast select uses the same.
QStringList columnLines(const QStringList& amounts = AccountKinds::allAmountColumns())
{
    QStringList computed;
    for (const Computed& c : computedColumns)
        computed << QStringLiteral("%1 AS %2").arg(QLatin1String(c.expression), QLatin1String(c.name));
    QStringList lines{QStringLiteral("  ") + qualified(keyColumns) + QLatin1Char(','),
                      QStringLiteral("  ") + qualified(detailColumns) + QLatin1Char(',')};
    lines << registerAmountLines(amounts);
    lines << QStringLiteral("  ") + qualified(balanceColumns) + QLatin1Char(',')
          << QStringLiteral("  ") + computed.join(QStringLiteral(", "));
    return lines;
}

QString columnText(const QStringList& amounts = AccountKinds::allAmountColumns())
{
    return columnLines(amounts).join(QLatin1Char('\n'));
}

// Produces the parameter list ":A, :B" that matches a column list in the same order.
QString parameters(const QStringList& columns)
{
    QStringList out;
    for (const QString& c : columns)
        out << QLatin1Char(':') + c;
    return out.join(QStringLiteral(", "));
}

// Produces "A = :A, B = :B" for an UPDATE SET.
QString assignments(const QStringList& columns)
{
    QStringList out;
    for (const QString& c : columns)
        out << QStringLiteral("%1 = :%1").arg(c);
    return out.join(QStringLiteral(", "));
}

// A column the database may have changed behind the row the program holds (TRORDER moves when
// another row takes its place; the recalculation clears the marks): written only when this edit
// changed it, so a stale value never undoes the database's work.
QString writtenWhenChanged(const QString& column)
{
    // The CASTs give both parameters a type for the comparison, and IS NOT DISTINCT FROM treats
    // two NULLs as equal. Example: the row was read with TRORDER 5 and the edit keeps 5, while the
    // database has since moved the row to 7. The values are not distinct, so the column keeps 7.
    return QStringLiteral("%1 = IIF(CAST(:%1 AS INTEGER) IS NOT DISTINCT FROM CAST(:OLD_%1 AS INTEGER), %1, :%1)")
        .arg(column);
}

// Rows of one kind with running balances (actual '1', forecast '0'). Every amount column is
// written: those read from the row's values, the others empty as a new row's are.
QString balancedInsert(const QString& kindLiteral, const QStringList& amounts)
{
    // The column list always has every amount column, and the values line up with it by index.
    // With only debit slot 1 read, that slot gets its parameter and every other amount gets NULL.
    // TRST is the literal, not a parameter, and an empty TRRMK is stored as NULL.
    const QSet<QString> read = setOf(amounts);
    QStringList values;
    for (const QString& c : AccountKinds::allAmountColumns())
        values << (read.contains(c) ? QLatin1Char(':') + c : QStringLiteral("NULL"));
    return QStringLiteral(
               "INSERT INTO TRANSACTIONS (TRID, TRST, TRTYPEID, TRTYPE, TRDATE, TRORDER, TRCAT1, TRCAT2, TRCAT3, TRRMK,\n"
               "  TRHIGHLIGHT, TRRECALC, TRRECALCSOFT,\n  %1)\n"
               "VALUES (:TRID, '%2', :TRTYPEID, :TRTYPE, :TRDATE, :TRORDER, :TRCAT1, :TRCAT2, :TRCAT3,\n"
               "  NULLIF(CAST(:TRRMK AS VARCHAR(200)), ''), 0, 1, 2,\n  %3)")
        .arg(AccountKinds::allAmountColumns().join(QStringLiteral(", ")), kindLiteral, values.join(QStringLiteral(", ")));
}

// Only the amount columns read are written: the others keep what the database holds.
QString balancedUpdate(const QString& kindLiteral, const QStringList& amounts)
{
    // When no amount is written, %4 is empty and the SET ends at TRRECALCSOFT. The WHERE uses
    // OLD_TRID and the kind literal, so a dataset can only change rows of its own kind, and TRID
    // itself is never rewritten.
    const QStringList written = AccountKinds::amountColumnsAmong(setOf(amounts));
    return QStringLiteral(
               "UPDATE TRANSACTIONS SET TRTYPEID = :TRTYPEID, TRTYPE = :TRTYPE, TRDATE = :TRDATE,\n"
               "  %1,\n"
               "  TRCAT1 = :TRCAT1, TRCAT2 = :TRCAT2, TRCAT3 = :TRCAT3, TRRMK = NULLIF(CAST(:TRRMK AS VARCHAR(200)), ''),\n"
               "  TRHIGHLIGHT = :TRHIGHLIGHT, %2, %3%4\n"
               "WHERE TRID = :OLD_TRID AND TRST = '%5'")
        .arg(writtenWhenChanged(QStringLiteral("TRORDER")), writtenWhenChanged(QStringLiteral("TRRECALC")),
             writtenWhenChanged(QStringLiteral("TRRECALCSOFT")),
             written.isEmpty() ? QString() : QStringLiteral(",\n  ") + assignments(written), kindLiteral);
}

// TRID 0 (a subtotal row of the register) matches nothing.
QString balancedDelete(const QString& kindLiteral)
{
    return QStringLiteral("DELETE FROM TRANSACTIONS WHERE TRID = :OLD_TRID AND TRST = '%1'").arg(kindLiteral);
}

// Uses the same column text as the select for the same amounts, so the refreshed row has the same
// columns, computed balances included, fetched by its TRID.
QString balancedRefresh(const QStringList& amounts)
{
    return QStringLiteral("SELECT\n%1\nFROM TRANSACTIONS T\nWHERE T.TRID = :TRID").arg(columnText(amounts));
}

// Scheduled rows carry TRFLAG and TRDATERECUR in place of the highlight and recalculation marks.
const QStringList scheduledDetail = {QStringLiteral("TRCAT1"), QStringLiteral("TRCAT2"), QStringLiteral("TRCAT3"),
                                     QStringLiteral("TRRMK"), QStringLiteral("TRFLAG"), QStringLiteral("TRDATERECUR")};

QString scheduledColumnText()
{
    // Three lines: keys, scheduled details and all amounts, with no balance or computed columns.
    return QStringLiteral("  %1,\n  %2,\n  %3")
        .arg(qualified(keyColumns), qualified(scheduledDetail), qualified(AccountKinds::allAmountColumns()));
}

} // namespace

const std::vector<Column>& registerColumns()
{
    // The static lambda runs once, on the first call; later calls return the same vector. It lists
    // every amount column in allAmountColumns order, and only the computed entries are marked
    // computed.
    static const std::vector<Column> columns = [] {
        std::vector<Column> list;
        for (const QString& c : keyColumns + detailColumns)
            list.push_back({c, typeOf(c), false});
        for (const QString& c : AccountKinds::allAmountColumns())
            list.push_back({c, Double, false});
        for (const QString& c : balanceColumns)
            list.push_back({c, Double, false});
        for (const Computed& c : computedColumns)
            list.push_back({QLatin1String(c.name), Double, true});
        return list;
    }();
    return columns;
}

// Exactly 16 lines: SELECT, seven column lines, FROM, WHERE, the date window, three marker lines,
// the spare line and ORDER BY. Adding or removing a line here shifts every RegisterLine constant.
QString registerSelect()
{
    QStringList lines;
    lines << QStringLiteral("SELECT");
    lines << columnLines();
    lines << QStringLiteral("FROM TRANSACTIONS T");
    lines << QStringLiteral("WHERE T.TRST = '1'");
    lines << QStringLiteral("  AND T.TRDATE >= :DateFrom AND T.TRDATE <= :DateThru");
    lines << QStringLiteral("--  and Grid Filter");
    lines << QStringLiteral("--  and Drill Down");
    lines << QStringLiteral("--  and Non-Zero Filter");
    lines << QStringLiteral("-- REWRITABLE LINE");
    lines << QStringLiteral("ORDER BY T.TRDATE, T.TRORDER, T.TRID");
    return lines.join(QLatin1Char('\n'));
}

QStringList registerAmountLines(const QStringList& amounts)
{
    const QSet<QString> read = setOf(amounts);
    return {amountLine(AccountKind::Debit, read), amountLine(AccountKind::Credit, read),
            amountLine(AccountKind::Investment, read)};
}

QString registerInsert(const QStringList& amounts)
{
    return balancedInsert(QStringLiteral("1"), amounts);
}

QString registerUpdate(const QStringList& amounts)
{
    return balancedUpdate(QStringLiteral("1"), amounts);
}

QString registerDelete()
{
    return balancedDelete(QStringLiteral("1"));
}

QString registerRefresh(const QStringList& amounts)
{
    return balancedRefresh(amounts);
}

QString forecastSelect()
{
    // Unlike the register select, it has no date window and no filter marker lines, so the
    // RegisterLine numbers do not apply to it.
    return QStringLiteral("SELECT\n%1\nFROM TRANSACTIONS T\nWHERE T.TRST = '0'\n-- REWRITABLE LINE\n"
                          "ORDER BY T.TRDATE, T.TRORDER, T.TRID")
        .arg(columnText());
}

QString forecastInsert()
{
    // Forecast statements always read and write every amount column.
    return balancedInsert(QStringLiteral("0"), AccountKinds::allAmountColumns());
}

QString forecastUpdate()
{
    return balancedUpdate(QStringLiteral("0"), AccountKinds::allAmountColumns());
}

QString forecastDelete()
{
    return balancedDelete(QStringLiteral("0"));
}

QString forecastRefresh()
{
    return balancedRefresh(AccountKinds::allAmountColumns());
}

QString scheduledSelect()
{
    // The BETWEEN is a string comparison on the one-character TRST.
    return QStringLiteral("SELECT\n%1\nFROM TRANSACTIONS T\nWHERE T.TRST BETWEEN 'A' AND 'H'\n-- REWRITABLE LINE\n"
                          "ORDER BY T.TRST, T.TRDATERECUR, T.TRORDER, T.TRID")
        .arg(scheduledColumnText());
}

QString scheduledInsert()
{
    const QStringList amounts = AccountKinds::allAmountColumns();
    // Here TRST is bound rather than literal, and a blank value becomes NULL through TRIM and
    // NULLIF. TRFLAG is always 2 on insert, and every amount is bound, with no NULL filling.
    return QStringLiteral(
               "INSERT INTO TRANSACTIONS (TRID, TRST, TRTYPEID, TRTYPE, TRDATE, TRORDER, TRCAT1, TRCAT2, TRCAT3, TRRMK,\n"
               "  TRFLAG,\n  %1)\n"
               "VALUES (:TRID, NULLIF(TRIM(CAST(:TRST AS VARCHAR(1))), ''), :TRTYPEID, :TRTYPE, :TRDATE, :TRORDER,\n"
               "  :TRCAT1, :TRCAT2, :TRCAT3, NULLIF(CAST(:TRRMK AS VARCHAR(200)), ''), 2,\n  %2)")
        .arg(amounts.join(QStringLiteral(", ")), parameters(amounts));
}

QString scheduledUpdate()
{
    // TRST and TRFLAG are rewritten from parameters. Only TRORDER is guarded by
    // writtenWhenChanged, because scheduled rows have no recalculation marks.
    return QStringLiteral(
               "UPDATE TRANSACTIONS SET TRST = NULLIF(TRIM(CAST(:TRST AS VARCHAR(1))), ''), TRTYPEID = :TRTYPEID,\n"
               "  TRTYPE = :TRTYPE, TRDATE = :TRDATE, %1,\n"
               "  TRCAT1 = :TRCAT1, TRCAT2 = :TRCAT2, TRCAT3 = :TRCAT3, TRRMK = NULLIF(CAST(:TRRMK AS VARCHAR(200)), ''),\n"
               "  TRFLAG = :TRFLAG,\n  %2\n"
               "WHERE TRID = :OLD_TRID AND TRST BETWEEN 'A' AND 'H'")
        .arg(writtenWhenChanged(QStringLiteral("TRORDER")), assignments(AccountKinds::allAmountColumns()));
}

QString scheduledDelete()
{
    return QStringLiteral("DELETE FROM TRANSACTIONS WHERE TRID = :OLD_TRID AND TRST BETWEEN 'A' AND 'H'");
}

QString scheduledRefresh()
{
    return QStringLiteral("SELECT\n%1\nFROM TRANSACTIONS T\nWHERE T.TRID = :TRID").arg(scheduledColumnText());
}

} // namespace TransactionStatements
