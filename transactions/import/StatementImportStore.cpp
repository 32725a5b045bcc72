/*
 * Reads and writes everything the statement import keeps in the database: accounts, per-account
 * settings, column mapping, learned smart rules, register snapshots and the import of proposals.
 * Each method opens its own DbTransaction, read-only for reads; each write commits as its last
 * step, so an exception thrown before that skips the commit. SQL that touches an account's amount
 * columns is built from columnPrefix, which depends only on the account's kind and slot. Text
 * bound to length-limited columns goes through storable first. import writes every importable
 * proposal, the categories it names and the last imported date inside a single transaction.
 */
#include "StatementImportStore.h"
#include "shell/CrashPoints.h"

#include "shell/Win1252.h"
#include "store/db/Database.h"
#include "store/db/DbError.h"
#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"

#include <cmath>

namespace {

// Lengths that storable cuts category names and comments to before they are bound.
constexpr int CategoryNameLength = 30;
constexpr int CommentLength = 200;

// Zero stands for "no category", so it binds as SQL NULL instead of 0; for example, category1 0
// leaves TRCAT1 NULL.
QVariant nullIfZero(int value)
{
    return value == 0 ? QVariant() : QVariant(value);
}

// Reads the columns by position, in the order AccountColumns selects them, so the two must change
// together. statementCount keeps the raw QVariant, so NULL (never loaded) stays distinct from 0.
ImportAccount accountOf(DbCursor& cursor)
{
    ImportAccount account;
    account.id = cursor.value(0).toInt();
    account.name = cursor.value(1).toString();
    account.kind = cursor.value(2).toString();
    account.slot = cursor.value(3).toInt();
    account.statementCount = cursor.value(4);
    account.statementPath = cursor.value(5).toString();
    return account;
}

// The trailing space lets callers append their WHERE clause directly.
const char AccountColumns[] = "SELECT ACID, ACNAME, ACTYPE, ACORDERINGRID, ACSTATEMENTCOUNT, ACSTATEMENTPATH FROM ACCOUNTS ";

} // namespace

// Kind "1", "2" and "3" map to D, C and I, and the slot becomes two digits; for example, kind "2"
// with slot 7 gives "TRCACC07". Any other kind, or a slot outside 1..30, gives an empty prefix,
// which every caller here treats as an account without amount columns.
QString ImportAccount::columnPrefix() const
{
    const QString letter = kind == QLatin1String("1") ? QStringLiteral("D")
                           : kind == QLatin1String("2") ? QStringLiteral("C")
                           : kind == QLatin1String("3") ? QStringLiteral("I")
                                                        : QString();
    if (letter.isEmpty() || slot < 1 || slot > 30)
        return {};
    return QStringLiteral("TR%1ACC%2").arg(letter).arg(slot, 2, 10, QLatin1Char('0'));
}

StatementImportStore::StatementImportStore(Database& database) : database_(database) {}

std::vector<ImportAccount> StatementImportStore::accounts()
{
    DbTransaction tr(database_, DbTransaction::Mode::ReadOnly);
    // Only accounts flagged ACSTATEMENT = 1 are listed, grouped by kind and then by slot.
    DbStatement st(tr, QString::fromLatin1(AccountColumns) + QStringLiteral("WHERE ACSTATEMENT = 1 ORDER BY ACTYPE, ACORDERINGRID"));
    auto cursor = st.open();
    std::vector<ImportAccount> result;
    while (cursor->fetch())
        result.push_back(accountOf(*cursor));
    return result;
}

std::optional<ImportAccount> StatementImportStore::accountByName(const QString& name)
{
    DbTransaction tr(database_, DbTransaction::Mode::ReadOnly);
    // The query matches ignoring case. Among the matches, a name equal to the trimmed input wins;
    // otherwise a single match is taken, and two or more give nullopt. For example, "bank" against
    // "Bank" and "BANK" finds no exact match and two rows, so the result is nullopt.
    DbStatement st(tr, QString::fromLatin1(AccountColumns) + QStringLiteral("WHERE UPPER(ACNAME) = UPPER(:NAME) ORDER BY ACTYPE, ACORDERINGRID"));
    st.bind(QStringLiteral("NAME"), name.trimmed());
    auto cursor = st.open();
    std::vector<ImportAccount> found;
    while (cursor->fetch())
        found.push_back(accountOf(*cursor));
    for (const ImportAccount& account : found)
        if (account.name == name.trimmed())
            return account;
    if (found.size() == 1)
        return found.front();
    return std::nullopt;
}

std::optional<ImportAccount> StatementImportStore::accountById(int id)
{
    DbTransaction tr(database_, DbTransaction::Mode::ReadOnly);
    DbStatement st(tr, QString::fromLatin1(AccountColumns) + QStringLiteral("WHERE ACID = :ID"));
    st.bind(QStringLiteral("ID"), id);
    auto cursor = st.open();
    if (!cursor->fetch())
        return std::nullopt;
    return accountOf(*cursor);
}

void StatementImportStore::setLastStatement(int accountId, int columnCount, const QString& path)
{
    DbTransaction tr(database_, DbTransaction::Mode::ReadWrite);
    // IS DISTINCT FROM also treats NULL as a value, so the update is skipped only when both the
    // count and the path already hold these values. A reload of the same file therefore writes no
    // row.
    DbStatement st(tr, QStringLiteral("UPDATE ACCOUNTS SET ACSTATEMENTCOUNT = :N, ACSTATEMENTPATH = :P WHERE ACID = :ID "
                                      "AND (ACSTATEMENTCOUNT IS DISTINCT FROM :N OR ACSTATEMENTPATH IS DISTINCT FROM :P)"));
    st.bind(QStringLiteral("N"), columnCount);
    st.bind(QStringLiteral("P"), storable(path, 1024));
    st.bind(QStringLiteral("ID"), accountId);
    st.execute();
    tr.commit();
}

// Without a row, the result is a default ImportSettings with stored false. A flag reads true only
// when its column is exactly 1.
ImportSettings StatementImportStore::loadSettings(int accountId)
{
    DbTransaction tr(database_, DbTransaction::Mode::ReadOnly);
    DbStatement st(tr, QStringLiteral("SELECT SIPATH, SIHEADER, SIREVERTSORTING, SIDELIMITER, SIREVERTAMOUNT, SIDELETEFILE, "
                                      "SILASTDATE, SIDATEFORMAT FROM STATEMENT_IMPORT WHERE SIACID = :ID"));
    st.bind(QStringLiteral("ID"), accountId);
    auto cursor = st.open();
    ImportSettings settings;
    if (!cursor->fetch())
        return settings;
    settings.stored = true;
    settings.path = cursor->value(0).toString();
    settings.headers = cursor->value(1).toInt() == 1;
    settings.flip = cursor->value(2).toInt() == 1;
    settings.tab = cursor->value(3).toInt() == 1;
    settings.reverseAmount = cursor->value(4).toInt() == 1;
    settings.deleteFile = cursor->value(5).toInt() == 1;
    settings.lastDate = cursor->value(6).toDate();
    const QString format = cursor->value(7).toString();
    // An empty or NULL date format falls back to the same default the struct holds.
    settings.dateFormatName = format.isEmpty() ? QStringLiteral("MM/DD/YYYY") : format;
    return settings;
}

void StatementImportStore::saveSettings(int accountId, const ImportSettings& settings)
{
    DbTransaction tr(database_, DbTransaction::Mode::ReadWrite);
    // Updates the account's row or inserts one. SILASTDATE is not in the column list, so a last
    // date already stored survives a save, and an empty path is stored as NULL.
    DbStatement st(tr, QStringLiteral(
        "UPDATE OR INSERT INTO STATEMENT_IMPORT (SIACID, SIPATH, SIHEADER, SIREVERTSORTING, SIDELIMITER, SIREVERTAMOUNT, "
        "SIDELETEFILE, SIDATEFORMAT) VALUES (:ID, :PATH, :H, :F, :D, :R, :X, :FMT) MATCHING (SIACID)"));
    st.bind(QStringLiteral("ID"), accountId);
    st.bind(QStringLiteral("PATH"), settings.path.isEmpty() ? QVariant() : QVariant(storable(settings.path, 1024)));
    st.bind(QStringLiteral("H"), settings.headers ? 1 : 0);
    st.bind(QStringLiteral("F"), settings.flip ? 1 : 0);
    st.bind(QStringLiteral("D"), settings.tab ? 1 : 0);
    st.bind(QStringLiteral("R"), settings.reverseAmount ? 1 : 0);
    st.bind(QStringLiteral("X"), settings.deleteFile ? 1 : 0);
    st.bind(QStringLiteral("FMT"), settings.dateFormatName.isEmpty() ? QStringLiteral("MM/DD/YYYY")
                                                                      : storable(settings.dateFormatName, 30));
    st.execute();
    tr.commit();
}

// Reads dateFormats from the database on every call and compares names case-sensitively. An
// unknown name gives 1.
int StatementImportStore::dateFormatKey(const QString& name)
{
    for (const auto& [key, formatName] : dateFormats())
        if (formatName == name)
            return key;
    return 1;
}

std::vector<std::pair<int, QString>> StatementImportStore::dateFormats()
{
    DbTransaction tr(database_, DbTransaction::Mode::ReadOnly);
    // Only live "DF" titles (TIDEL NULL or 0) are read, in their display order.
    DbStatement st(tr, QStringLiteral("SELECT TIID, TIDSC30 FROM TITLES WHERE TITYPE = 'DF' AND COALESCE(TIDEL, 0) = 0 ORDER BY TIORDER"));
    auto cursor = st.open();
    std::vector<std::pair<int, QString>> result;
    while (cursor->fetch())
        result.emplace_back(cursor->value(0).toInt(), cursor->value(1).toString());
    return result;
}

// Passes the column count and the column recognised for each role to the stored procedure. What it
// writes is decided in the database; readMapping reads the result back.
void StatementImportStore::populateMapping(int accountId, int columnCount, const ColumnRoles& recognised)
{
    DbTransaction tr(database_, DbTransaction::Mode::ReadWrite);
    DbStatement st(tr, QStringLiteral(
        "EXECUTE PROCEDURE POPULATE_COLUMN_MAPPING(:PACID, :PCOUNT, :PDATECOL, :PDEBAACOL, :PCREAACOL, :PC1COL, :PC2COL, "
        ":PC3COL, :PRMKCOL, :PSMARTCOL1, :PSMARTCOL2, :PSMARTCOL3)"));
    st.bind(QStringLiteral("PACID"), accountId);
    st.bind(QStringLiteral("PCOUNT"), columnCount);
    st.bind(QStringLiteral("PDATECOL"), recognised.date);
    st.bind(QStringLiteral("PDEBAACOL"), recognised.amount1);
    st.bind(QStringLiteral("PCREAACOL"), recognised.amount2);
    st.bind(QStringLiteral("PC1COL"), recognised.budget);
    st.bind(QStringLiteral("PC2COL"), recognised.place);
    st.bind(QStringLiteral("PC3COL"), recognised.purpose);
    st.bind(QStringLiteral("PRMKCOL"), recognised.comment);
    st.bind(QStringLiteral("PSMARTCOL1"), recognised.multi1);
    st.bind(QStringLiteral("PSMARTCOL2"), recognised.multi2);
    st.bind(QStringLiteral("PSMARTCOL3"), recognised.multi3);
    st.execute();
    tr.commit();
}

void StatementImportStore::setMapping(int accountId, int column, int code)
{
    DbTransaction tr(database_, DbTransaction::Mode::ReadWrite);
    // Changes the code of one column of the account through the procedure.
    DbStatement st(tr, QStringLiteral("EXECUTE PROCEDURE SET_COLUMN_MAPPING(:OLD_CMACID, :OLD_CMCOLUMN, :CMMAPPING)"));
    st.bind(QStringLiteral("OLD_CMACID"), accountId);
    st.bind(QStringLiteral("OLD_CMCOLUMN"), column);
    st.bind(QStringLiteral("CMMAPPING"), code);
    st.execute();
    tr.commit();
}

std::vector<std::pair<int, int>> StatementImportStore::readMapping(int accountId)
{
    DbTransaction tr(database_, DbTransaction::Mode::ReadOnly);
    // Returns (column, code) pairs in column order.
    DbStatement st(tr, QStringLiteral("SELECT CMCOLUMN, CMMAPPING FROM STATEMENT_MAPPING WHERE CMACID = :ID ORDER BY CMCOLUMN"));
    st.bind(QStringLiteral("ID"), accountId);
    auto cursor = st.open();
    std::vector<std::pair<int, int>> result;
    while (cursor->fetch())
        result.emplace_back(cursor->value(0).toInt(), cursor->value(1).toInt());
    return result;
}

RegisterSnapshot StatementImportStore::snapshot(const ImportAccount& account, const QDate& from, const QDate& thru)
{
    RegisterSnapshot snapshot;
    // Register rows and per-date orders are read only when the account has a prefix and both dates
    // are valid. Categories are read in every case, all within this one read-only transaction.
    DbTransaction tr(database_, DbTransaction::Mode::ReadOnly);
    const QString prefix = account.columnPrefix();
    if (!prefix.isEmpty() && from.isValid() && thru.isValid()) {
        // Column names come from the account's kind and slot only.
        DbStatement rows(tr, QStringLiteral("SELECT TRID, TRDATE, COALESCE(%1DEBAA, 0) - COALESCE(%1CREAA, 0) FROM TRANSACTIONS "
                                            "WHERE TRST = '1' AND TRDATE BETWEEN :F AND :T "
                                            "AND (COALESCE(%1DEBAA, 0) <> 0 OR COALESCE(%1CREAA, 0) <> 0)")
                                 .arg(prefix));
        rows.bind(QStringLiteral("F"), from);
        rows.bind(QStringLiteral("T"), thru);
        auto cursor = rows.open();
        while (cursor->fetch()) {
            // The net amount of the account's pair is rounded to whole cents; for example, a
            // decrease of 45.10 with no increase gives -4510.
            const double amount = cursor->value(2).toDouble();
            snapshot.rows.push_back({cursor->value(0).toInt(), cursor->value(1).toDate(),
                                     static_cast<qint64>(std::llround(amount * 100.0))});
        }
        // This query has no account filter, so it takes the highest order among every actual row
        // of each date, across all accounts.
        DbStatement orders(tr, QStringLiteral("SELECT TRDATE, MAX(TRORDER) FROM TRANSACTIONS WHERE TRST = '1' "
                                              "AND TRDATE BETWEEN :F AND :T GROUP BY TRDATE"));
        orders.bind(QStringLiteral("F"), from);
        orders.bind(QStringLiteral("T"), thru);
        auto orderCursor = orders.open();
        while (orderCursor->fetch())
            snapshot.maxOrder[orderCursor->value(0).toDate()] = orderCursor->value(1).toInt();
    }
    // Reads the live C1, C2 and C3 titles, sorted by TIORDER and then TIID. Type and TICID are
    // trimmed before they are added.
    DbStatement categories(tr, QStringLiteral("SELECT TITYPE, TIDSC30, TIID, TICID FROM TITLES "
                                              "WHERE TITYPE IN ('C1', 'C2', 'C3') AND COALESCE(TIDEL, 0) = 0 ORDER BY TIORDER, TIID"));
    auto categoryCursor = categories.open();
    while (categoryCursor->fetch())
        snapshot.addCategory(categoryCursor->value(0).toString().trimmed(), categoryCursor->value(1).toString(),
                             categoryCursor->value(2).toInt(), categoryCursor->value(3).toString().trimmed());
    return snapshot;
}

std::vector<StoredTransaction> StatementImportStore::recentRows(const ImportAccount& account, const QDate& from)
{
    std::vector<StoredTransaction> result;
    const QString prefix = account.columnPrefix();
    // Returns an empty list without opening a transaction when there is no prefix or no valid
    // start date.
    if (prefix.isEmpty() || !from.isValid())
        return result;
    DbTransaction tr(database_, DbTransaction::Mode::ReadOnly);
    // Column names come from the account's kind and slot only.
    DbStatement st(tr, QStringLiteral("SELECT TRID, TRDATE, TRORDER, TRTYPEID, TRCAT1, TRCAT2, TRCAT3, TRRMK, "
                                      "COALESCE(%1DEBAA, 0) - COALESCE(%1CREAA, 0), TRHIGHLIGHT FROM TRANSACTIONS "
                                      "WHERE TRST = '1' AND TRDATE >= :F AND (COALESCE(%1DEBAA, 0) <> 0 OR COALESCE(%1CREAA, 0) <> 0) "
                                      "ORDER BY TRDATE, TRORDER, TRID")
                           .arg(prefix));
    st.bind(QStringLiteral("F"), from);
    auto cursor = st.open();
    while (cursor->fetch()) {
        StoredTransaction row;
        row.id = cursor->value(0).toInt();
        row.date = cursor->value(1).toDate();
        row.order = cursor->value(2).toInt();
        row.type = cursor->value(3).toInt();
        row.category1 = cursor->value(4).toInt();
        row.category2 = cursor->value(5).toInt();
        row.category3 = cursor->value(6).toInt();
        row.comment = cursor->value(7).toString();
        row.cents = static_cast<qint64>(std::llround(cursor->value(8).toDouble() * 100.0));
        row.highlighted = cursor->value(9).toInt() != 0;
        result.push_back(std::move(row));
    }
    return result;
}

qint64 StatementImportStore::balanceCents(const ImportAccount& account)
{
    DbTransaction tr(database_, DbTransaction::Mode::ReadOnly);
    DbStatement st(tr, QStringLiteral("SELECT TRBAL FROM SP_BALANCE_BY_ACCOUNT(:T, :S)"));
    st.bind(QStringLiteral("T"), account.kind);
    st.bind(QStringLiteral("S"), account.slot);
    auto cursor = st.open();
    // When the procedure returns no row, the balance is 0.
    const double balance = cursor->fetch() ? cursor->value(0).toDouble() : 0.0;
    const qint64 cents = std::llround(balance * 100.0);
    // A card's balance is what is owed; the import counts increase less decrease.
    return account.kind == QLatin1String("2") ? -cents : cents;
}

QHash<QString, SmartRule> StatementImportStore::rules()
{
    DbTransaction tr(database_, DbTransaction::Mode::ReadOnly);
    // Rules are keyed by SSSOURCE exactly as stored, and NULL type and categories read 0.
    // QHash::insert replaces, so a repeated source keeps the last row fetched.
    DbStatement st(tr, QStringLiteral("SELECT SSSOURCE, COALESCE(SSTYPEID, 0), COALESCE(SSCAT1, 0), COALESCE(SSCAT2, 0), "
                                      "COALESCE(SSCAT3, 0), SSRMK FROM STATEMENT_SMART"));
    auto cursor = st.open();
    QHash<QString, SmartRule> result;
    while (cursor->fetch())
        result.insert(cursor->value(0).toString(), SmartRule{cursor->value(1).toInt(), cursor->value(2).toInt(),
                                                             cursor->value(3).toInt(), cursor->value(4).toInt(),
                                                             cursor->value(5).toString()});
    return result;
}

// Works in two steps in one transaction: it checks that the rule row exists, then reads its type
// and categories from GET_SMARTIES. If either step finds nothing, the result is nullopt. The
// source is cut to 250 characters, as when the rule was learned, so the keys match. The comment is
// left empty.
std::optional<SmartRule> StatementImportStore::rule(const QString& source)
{
    DbTransaction tr(database_, DbTransaction::Mode::ReadOnly);
    DbStatement st(tr, QStringLiteral("SELECT SSSOURCE FROM STATEMENT_SMART WHERE SSSOURCE = :S"));
    st.bind(QStringLiteral("S"), storable(source, 250));
    auto exists = st.open();
    if (!exists->fetch())
        return std::nullopt;
    DbStatement get(tr, QStringLiteral("SELECT PTYPEID, PCAT1, PCAT2, PCAT3 FROM GET_SMARTIES(:PSOURCE)"));
    get.bind(QStringLiteral("PSOURCE"), storable(source, 250));
    auto cursor = get.open();
    if (!cursor->fetch())
        return std::nullopt;
    return SmartRule{cursor->value(0).toInt(), cursor->value(1).toInt(), cursor->value(2).toInt(), cursor->value(3).toInt(), {}};
}

void StatementImportStore::learnRule(const QString& source, const SmartRule& rule, bool budgetFromColumn,
                                     bool placeFromColumn, bool purposeFromColumn, bool commentFromColumn)
{
    // A blank source is ignored, so no rule is stored under empty text.
    if (source.trimmed().isEmpty())
        return;
    DbTransaction tr(database_, DbTransaction::Mode::ReadWrite);
    DbStatement st(tr, QStringLiteral("EXECUTE PROCEDURE SET_SMARTIES(:PSOURCE, :PTYPEID, :PCAT1, :PCAT2, :PCAT3, :PRMK)"));
    st.bind(QStringLiteral("PSOURCE"), storable(source, 250));
    st.bind(QStringLiteral("PTYPEID"), rule.type);
    // A category or comment taken from a mapped statement column binds NULL, so the rule does not
    // carry it. The type is always bound.
    st.bind(QStringLiteral("PCAT1"), budgetFromColumn ? QVariant() : QVariant(rule.category1));
    st.bind(QStringLiteral("PCAT2"), placeFromColumn ? QVariant() : QVariant(rule.category2));
    st.bind(QStringLiteral("PCAT3"), purposeFromColumn ? QVariant() : QVariant(rule.category3));
    st.bind(QStringLiteral("PRMK"), commentFromColumn ? QVariant() : QVariant(storable(rule.comment, CommentLength)));
    st.execute();
    tr.commit();
}

void StatementImportStore::deleteRule(const QString& source)
{
    DbTransaction tr(database_, DbTransaction::Mode::ReadWrite);
    DbStatement st(tr, QStringLiteral("EXECUTE PROCEDURE DEL_SMARTIES(:PSOURCE)"));
    // The source is cut to 250 characters, like the key that learnRule stored.
    st.bind(QStringLiteral("PSOURCE"), storable(source, 250));
    st.execute();
    tr.commit();
}

QHash<int, QString> StatementImportStore::names(const QString& titleType)
{
    DbTransaction tr(database_, DbTransaction::Mode::ReadOnly);
    // Unlike dateFormats and snapshot, this has no TIDEL filter, so deleted items are included.
    DbStatement st(tr, QStringLiteral("SELECT TIID, TIDSC30 FROM TITLES WHERE TITYPE = :TY"));
    st.bind(QStringLiteral("TY"), titleType);
    auto cursor = st.open();
    QHash<int, QString> result;
    while (cursor->fetch())
        result.insert(cursor->value(0).toInt(), cursor->value(1).toString());
    return result;
}

void StatementImportStore::recalculateBalances()
{
    DbTransaction tr(database_, DbTransaction::Mode::ReadWrite);
    DbStatement st(tr, QStringLiteral("EXECUTE PROCEDURE RECALCULATE_TR_BALANCES_SOFT"));
    st.execute();
    tr.commit();
}

QString StatementImportStore::storable(const QString& text, int maxLength, QStringList* notes)
{
    QString result = text;
    const Win1252::Encoded encoded = Win1252::encode(text);
    if (!encoded.ok()) {
        for (QChar c : encoded.unencodable)
            result.replace(c, QLatin1Char('?'));
        // Surrogate pairs (emoji) come as two code units: replace what is left of them.
        for (qsizetype i = 0; i < result.size(); ++i)
            if (result.at(i).isSurrogate())
                result[i] = QLatin1Char('?');
        if (notes)
            notes->append(QStringLiteral("\"%1\" holds characters the database cannot store; they read \"?\"").arg(text));
    }
    // The length is counted in UTF-16 code units after the replacements. For example, a
    // 205-character comment with limit 200 keeps its first 200 characters. Without notes, both
    // kinds of change happen silently.
    if (result.size() > maxLength) {
        result.truncate(maxLength);
        if (notes)
            notes->append(QStringLiteral("\"%1\" was cut to %2 characters").arg(text, QString::number(maxLength)));
    }
    return result;
}

ImportOutcome StatementImportStore::import(const ImportAccount& account, const std::vector<ImportProposal>& proposals,
                                           bool allowNewCategories)
{
    ImportOutcome outcome;
    const QString prefix = account.columnPrefix();
    // Throws before any transaction opens, so nothing is written for an account without amount
    // columns.
    if (prefix.isEmpty())
        throw DbError(QStringLiteral("The account has no amount columns."));

    DbTransaction tr(database_, DbTransaction::Mode::ReadWrite);
    // Matches a live title by name, ignoring case. For C1, the item must also carry TICID equal to
    // the class code; for C2 and C3, the :TY <> 'C1' test makes TICID irrelevant. Ties go to the
    // lowest TIORDER, then TIID.
    DbStatement findCategory(tr, QStringLiteral(
        "SELECT FIRST 1 TIID FROM TITLES WHERE TITYPE = :TY AND COALESCE(TIDEL, 0) = 0 AND UPPER(TIDSC30) = UPPER(:NAME) "
        "AND (:TY <> 'C1' OR TICID = :CID) ORDER BY TIORDER, TIID"));
    DbStatement addCategory(tr, QStringLiteral(
        "INSERT INTO TITLES (TITYPE, TICID, TIORDER, TIDSC30) VALUES (:TY, :CID, :ORD, :NAME) RETURNING TIID"));
    // Column names come from the account's kind and slot only. Each row holds this account's
    // pair alone, so its net amount per kind is known here: the row gives it and the insert
    // trigger skips its sums over every slot (TALLICOR_NETS, cleared again before the commit).
    const QChar kind = prefix.at(2); // D, C or I
    // Only the column of the account's own kind gets :NET, and the other two get a literal 0. For
    // example, prefix TRCACC07 fills TRCACCAA with the net amount and sets TRDACCAA and TRIACCAA
    // to 0.
    auto net = [kind](QChar column) { return column == kind ? QStringLiteral(":NET") : QStringLiteral("0"); };
    DbStatement insert(tr, QStringLiteral(
        "INSERT INTO TRANSACTIONS (TRTYPEID, TRDATE, TRORDER, TRCAT1, TRCAT2, TRCAT3, TRST, %1DEBAA, %1CREAA, TRRMK, "
        "TRRECALC, TRRECALCSOFT, TRDACCAA, TRCACCAA, TRIACCAA) "
        "VALUES (:TYPE, :DT, :ORD, :C1, :C2, :C3, '1', :DEB, :CRE, :RMK, 1, 2, %2, %3, %4)")
                               .arg(prefix, net(QLatin1Char('D')), net(QLatin1Char('C')), net(QLatin1Char('I'))));
    // The USER_TRANSACTION namespace scopes the variable to this transaction. It is set to "1"
    // here, before any insert.
    DbStatement nets(tr, QStringLiteral("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', 'TALLICOR_NETS', :ON) FROM RDB$DATABASE"));
    nets.bind(QStringLiteral("ON"), QStringLiteral("1"));
    nets.execute();

    // A cache per import, keyed by title type, class code and upper-cased name. A name used by
    // several proposals is looked up once, and a category created earlier in this transaction is
    // not inserted again. Misses (id 0 when creation is off) are cached as well.
    QHash<QString, int> created;
    auto categoryId = [&](const QString& titleType, const QString& rawName, const QString& classCode) -> int {
        // The name is trimmed and made storable before the lookup, so a cut or altered name is
        // both searched for and stored in that form.
        const QString name = storable(rawName.trimmed(), CategoryNameLength, &outcome.notes);
        if (name.isEmpty())
            return 0;
        const QString key = titleType + QLatin1Char('\n') + classCode + QLatin1Char('\n') + name.toUpper();
        if (const auto known = created.constFind(key); known != created.constEnd())
            return *known;
        findCategory.bind(QStringLiteral("TY"), titleType);
        findCategory.bind(QStringLiteral("NAME"), name);
        findCategory.bind(QStringLiteral("CID"), classCode);
        auto cursor = findCategory.open();
        // The cursor is closed before the prepared statement is bound again for the next name.
        int id = cursor->fetch() ? cursor->value(0).toInt() : 0;
        cursor->close();
        // When the category is not found and creation is off, id stays 0 and the category binds
        // NULL. New C1 items get a NULL TIORDER, while C2 and C3 items get 1.
        if (id == 0 && allowNewCategories) {
            addCategory.bind(QStringLiteral("TY"), titleType);
            addCategory.bind(QStringLiteral("CID"), classCode);
            addCategory.bind(QStringLiteral("ORD"), titleType == QLatin1String("C1") ? QVariant() : QVariant(1));
            addCategory.bind(QStringLiteral("NAME"), name);
            // The new key comes from the RETURNING TIID row of the insert.
            id = addCategory.execute().value(0).toInt();
            outcome.createdCategories.append(titleType + QLatin1Char(':') + name);
        }
        created.insert(key, id);
        return id;
    };

    // Proposals that are not importable are skipped. The rest are inserted in vector order,
    // reusing the prepared statements.
    for (const ImportProposal& p : proposals) {
        if (!p.importable())
            continue;
        // The proposal's type as text, for example type 12 gives "12". It serves as TICID for C1
        // lookups and creation, and as part of the cache key.
        const QString classCode = QString::number(p.type);
        int category1 = p.category1;
        int category2 = p.category2;
        int category3 = p.category3;
        // A name in newCategoryN replaces the id held in categoryN. If that name resolves to
        // nothing, the category ends up 0.
        if (!p.newCategory1.isEmpty())
            category1 = categoryId(QStringLiteral("C1"), p.newCategory1, classCode);
        if (!p.newCategory2.isEmpty())
            category2 = categoryId(QStringLiteral("C2"), p.newCategory2, classCode);
        if (!p.newCategory3.isEmpty())
            category3 = categoryId(QStringLiteral("C3"), p.newCategory3, classCode);
        // category1 is then passed through ImportProposer::requiredCategory together with the
        // proposal's type.
        category1 = ImportProposer::requiredCategory(p.type, category1);

        // The absolute value goes into one side of the pair. For example, -4510 cents binds DEB 0,
        // CRE 45.10 and NET -45.10; zero cents binds 0 on both sides.
        const double amount = static_cast<double>(p.cents < 0 ? -p.cents : p.cents) / 100.0;
        insert.bind(QStringLiteral("TYPE"), p.type);
        insert.bind(QStringLiteral("DT"), p.date);
        // An order of 0 or less binds NULL.
        insert.bind(QStringLiteral("ORD"), p.order > 0 ? QVariant(p.order) : QVariant());
        insert.bind(QStringLiteral("C1"), nullIfZero(category1));
        insert.bind(QStringLiteral("C2"), nullIfZero(category2));
        insert.bind(QStringLiteral("C3"), nullIfZero(category3));
        const double increase = p.cents > 0 ? amount : 0.0;
        const double decrease = p.cents > 0 ? 0.0 : amount;
        insert.bind(QStringLiteral("DEB"), increase);
        insert.bind(QStringLiteral("CRE"), decrease);
        insert.bind(QStringLiteral("NET"), increase - decrease);
        insert.bind(QStringLiteral("RMK"), p.comment.isEmpty() ? QVariant()
                                                               : QVariant(storable(p.comment, CommentLength, &outcome.notes)));
        insert.execute();
        crashPoint("import.row");
        ++outcome.imported;
        // Keeps the latest date among the inserted rows.
        if (!outcome.lastDate.isValid() || p.date > outcome.lastDate)
            outcome.lastDate = p.date;
    }
    // Clears the variable after the last insert, still inside the transaction.
    nets.bind(QStringLiteral("ON"), QVariant());
    nets.execute();
    // Only when at least one row was inserted. Only SILASTDATE is written, so an existing settings
    // row keeps its other columns, and a missing one is created with just the id and the date.
    if (outcome.lastDate.isValid()) {
        DbStatement last(tr, QStringLiteral("UPDATE OR INSERT INTO STATEMENT_IMPORT (SIACID, SILASTDATE) VALUES (:ID, :D) MATCHING (SIACID)"));
        last.bind(QStringLiteral("ID"), account.id);
        last.bind(QStringLiteral("D"), outcome.lastDate);
        last.execute();
    }
    crashPoint("import.before-commit");
    // The rows, the new categories and the last date become visible together, or, if anything
    // throws before this point, none of them do.
    tr.commit();
    crashPoint("import.committed");
    return outcome;
}
