/*
 * Writes a CSV bank statement beside the database and sets up the first account of type '1' to
 * import it, all in the caller's transaction. The file holds three of the newest actual rows,
 * which already sit in the register, followed by nine fixed new lines dated relative to today.
 * Only after the file is written are the account flag, the import settings, the column mapping and
 * two merchant rules stored. The function returns 0 without any database write when no such
 * account exists or the file cannot be opened.
 */
#include "DemoImport.h"

#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <array>
#include <utility>

namespace {

// One fixed statement line: daysAgo is counted back from today, and amount is written exactly as
// the text given.
struct Line
{
    int daysAgo;
    const char* amount;
    const char* merchant;
};

// New lines: vendors with store numbers and cities, as banks write them.
constexpr std::array<Line, 9> NewLines{{
    {12, "-4.35", "CORNER COFFEE #114 MAIN ST"},
    {11, "-62.18", "FRESHMART #0231 RIVERSIDE"},
    {9, "-4.35", "CORNER COFFEE #114 MAIN ST"},
    {8, "-38.00", "CITY PARKING 77813"},
    {6, "-1.99", "APP STORE 5532"},
    {5, "-54.90", "FRESHMART #0231 RIVERSIDE"},
    {3, "-120.00", "CITY POWER AND LIGHT 99120"},
    {2, "-4.60", "CORNER COFFEE #209 STATION"},
    {1, "15.00", "REFUND BOOKSHOP 4410"},
}};

} // namespace

int FillDemoImport(DbTransaction& transaction, const QString& statementFile, const QDate& today)
{
    DbStatement account(transaction, QStringLiteral("SELECT ACID FROM ACCOUNTS WHERE ACTYPE = '1' ORDER BY ACORDERINGRID"));
    auto cursor = account.open();
    if (!cursor->fetch())
        return 0;
    const int accountId = cursor->value(0).toInt();
    cursor->close();

    // Three of the account's own recent rows appear in the statement too: the import shows them
    // as already in the register.
    QStringList lines{QStringLiteral("Date,Amount,Merchant")};
    // Debit minus credit gives the signed amount, so a row debiting 100 writes 100.00 and one
    // crediting 50 writes -50.00; rows come newest first, at most three.
    DbStatement recent(transaction, QStringLiteral(
        "SELECT FIRST 3 TRDATE, COALESCE(TRDACC01DEBAA, 0) - COALESCE(TRDACC01CREAA, 0) FROM TRANSACTIONS "
        "WHERE TRST = '1' AND TRDATE <= :T AND (TRDACC01DEBAA <> 0 OR TRDACC01CREAA <> 0) ORDER BY TRDATE DESC, TRORDER DESC"));
    recent.bind(QStringLiteral("T"), today);
    auto rows = recent.open();
    // The numeric suffix is the current line count, header included, so the three echoed rows end
    // in 201, 202 and 203.
    while (rows->fetch())
        lines.append(QStringLiteral("%1,%2,ONLINE TRANSFER 20%3")
                         .arg(rows->value(0).toDate().toString(QStringLiteral("MM/dd/yyyy")))
                         .arg(rows->value(1).toDouble(), 0, 'f', 2)
                         .arg(lines.size()));
    rows->close();
    for (const Line& line : NewLines)
        lines.append(QStringLiteral("%1,%2,%3")
                         .arg(today.addDays(-line.daysAgo).toString(QStringLiteral("MM/dd/yyyy")),
                              QString::fromLatin1(line.amount), QString::fromLatin1(line.merchant)));

    QFile file(statementFile);
    // Returning here comes before any database write, so the account keeps its previous settings.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write("First Demo Bank - Everyday account\nStatement of recent activity\n\n");
    file.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    file.close();

    // The path is stored absolute so the saved setting does not depend on the working directory.
    const QString path = QFileInfo(statementFile).absoluteFilePath();
    auto run = [&](const QString& sql, const QVariantMap& values) {
        DbStatement st(transaction, sql);
        for (auto it = values.begin(); it != values.end(); ++it)
            st.bind(it.key(), it.value());
        st.execute();
    };
    run(QStringLiteral("UPDATE ACCOUNTS SET ACSTATEMENT = 1 WHERE ACID = :ID"), {{QStringLiteral("ID"), accountId}});
    // MATCHING on the account makes a second run replace that account's settings row instead of
    // adding one; the date format matches the MM/dd/yyyy written above.
    run(QStringLiteral("UPDATE OR INSERT INTO STATEMENT_IMPORT (SIACID, SIPATH, SIHEADER, SIDATEFORMAT) "
                       "VALUES (:ID, :P, 1, 'MM/DD/YYYY') MATCHING (SIACID)"),
        {{QStringLiteral("ID"), accountId}, {QStringLiteral("P"), path}});
    run(QStringLiteral("EXECUTE PROCEDURE POPULATE_COLUMN_MAPPING(:ID, 3, 1, 2, 0, 0, 0, 0, 0, 3, 0, 0)"),
        {{QStringLiteral("ID"), accountId}});
    // Rules the household taught earlier: coffee goes to dining out, the supermarket to
    // groceries (the first expense category when the household has no such name).
    auto expenseCategory = [&](const QString& name) {
        // The CASE puts an exact name match first; otherwise the lowest TIORDER, then TIID, wins,
        // and 951 is used when no row matches at all.
        DbStatement category(transaction, QStringLiteral(
            "SELECT FIRST 1 TIID FROM TITLES WHERE TITYPE = 'C1' AND TICID = '2' AND COALESCE(TIDEL, 0) = 0 "
            "ORDER BY CASE WHEN TIDSC30 = :N THEN 0 ELSE 1 END, TIORDER, TIID"));
        category.bind(QStringLiteral("N"), name);
        auto found = category.open();
        return found->fetch() ? found->value(0).toInt() : 951;
    };
    const std::array<std::pair<const char*, const char*>, 2> rules{{{"CORNER COFFEE", "Dining Out"}, {"FRESHMART", "Groceries"}}};
    for (const auto& [source, name] : rules)
        run(QStringLiteral("EXECUTE PROCEDURE SET_SMARTIES(:S, 2, :C, NULL, NULL, NULL)"),
            {{QStringLiteral("S"), QString::fromLatin1(source)}, {QStringLiteral("C"), expenseCategory(QString::fromLatin1(name))}});
    // The header is subtracted: three echoed rows plus nine new lines give 12.
    return static_cast<int>(lines.size()) - 1;
}
