/*
 * Builds the net-worth table: one row per account, loan item or manual entry, holding its balance
 * at the end of each quarter column, starting with the first quarter of the year before the given
 * year. rebuild reads account rows from the monthly debit and credit sums and item rows from a
 * per-quarter procedure, then filters and sorts them and replaces the table's rows. module_,
 * year_, options_ and rounding_ are stored there, so the sums, edits, renames and deletes that
 * follow work through the same module. Every write path needs a prior rebuild, because module_ is
 * only set there.
 */
#include "dashboards/NetWorth.h"

#include "dashboards/NetWorthMonthSums.h"
#include "shell/Rounding.h"
#include "store/DataModule.h"
#include "store/DatabaseErrorPolicy.h"
#include "store/dataset/MemTable.h"
#include "store/db/DbError.h"
#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Kind codes as stored in COAORDER. The first digit is the side that sideOf derives. Manual kinds
// can be edited and deleted; loan items (15) can only be edited.
const QString AssetManual = QStringLiteral("17");
const QString LiabilityManual = QStringLiteral("27");
const QString LoanAsset = QStringLiteral("15");
const QString LoanSide = QStringLiteral("25");

// Binds each map entry by its name, runs the statement and returns all rows in select order. A
// DbError is passed to the shared handler and then rethrown, so the caller's build stops and does
// not go on with partial rows.
std::vector<QVariantList> readRows(DbTransaction& transaction, const QString& sql, const QVariantMap& values)
{
    try {
        DbStatement statement(transaction, sql);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            statement.bind(it.key(), it.value());
        return statement.open()->fetchAll();
    } catch (const DbError& error) {
        DatabaseErrorHandler::handle(error);
        throw;
    }
}

double cents(long double value)
{
    // Rounds to whole cents. Adding 0.0 turns a negative zero into a positive one, so a zero
    // balance never carries a minus sign.
    return Rounding::toFractionOf(static_cast<double>(value), 100) + 0.0;
}

int sideOf(const QString& kind)
{
    // Kinds that begin with 1 become side 1 and all other kinds side 2; this value is stored in
    // COATYPE and matched by sideTotal.
    return kind.startsWith(QLatin1Char('1')) ? 1 : 2;
}

// The amount column of a slot, spelt from the schema's pattern only.
QString column(char kind, int slot, const char* side)
{
    // Example: column('D', 3, "DEB") gives "TRDACC03DEBAA"; the slot is padded to two digits.
    return QStringLiteral("TR%1ACC%2%3AA").arg(QLatin1Char(kind)).arg(slot, 2, 10, QLatin1Char('0')).arg(QLatin1String(side));
}

} // namespace

NetWorth::NetWorth(QObject* parent) : QObject(parent), table_(new MemTable(this))
{
    table_->setObjectName(QStringLiteral("mtNetWorth"));
    table_->setTag(40);
    // Rows are plain lists indexed by field position, so every row built below must hold ACID,
    // ACNAME, COATYPE, COAORDER and ACORDERINGRID in this order, followed by one ACBAL value per
    // quarter.
    std::vector<FieldDef> fields = {FieldDef::of(QStringLiteral("ACID"), QMetaType::Int),
                                    FieldDef::of(QStringLiteral("ACNAME"), QMetaType::QString, 60),
                                    FieldDef::of(QStringLiteral("COATYPE"), QMetaType::Int),
                                    FieldDef::of(QStringLiteral("COAORDER"), QMetaType::QString, 2),
                                    FieldDef::of(QStringLiteral("ACORDERINGRID"), QMetaType::Int)};
    for (int q = 1; q <= Quarters; ++q)
        fields.push_back(FieldDef::of(QStringLiteral("ACBAL%1").arg(q), QMetaType::Double));
    table_->setFields(std::move(fields));
}

NetWorth::~NetWorth() = default;

bool NetWorth::isLoaded() const
{
    // year_ stays 0 until the first rebuild, so a table that was never built counts as not loaded.
    return table_->isActive() && year_ != 0;
}

QDate NetWorth::quarterEnd(int year, int column)
{
    // Example: year 2024 and column 7 give y = 2023 + 1 = 2024 and month (2 + 1) * 3 = 9, so 30
    // September 2024. Column 1 is the end of March of the year before.
    const int y = year - 1 + (column - 1) / 4;
    const int month = ((column - 1) % 4 + 1) * 3;
    const QDate first(y, month, 1);
    return QDate(y, month, first.daysInMonth());
}

QString NetWorth::columnTitle(int year, int column)
{
    return QStringLiteral("%1 Q%2").arg(year - 1 + (column - 1) / 4).arg((column - 1) % 4 + 1);
}

int NetWorth::currentColumn(int year, const QDate& today)
{
    // Example: year 2024 and today 15 August 2024 give offset 1 and column 1 * 4 + 2 + 1 = 7,
    // which columnTitle names "2024 Q3". Dates before the first year, or more than two years after
    // it, give 0.
    const int offset = today.year() - (year - 1);
    if (offset < 0 || offset > 2)
        return 0;
    return offset * 4 + (today.month() - 1) / 3 + 1;
}

bool NetWorth::isEditableKind(const QString& kind)
{
    // The loan side 25 is not editable, even though its rows carry the same ids as the loan items
    // of kind 15.
    return kind == LoanAsset || kind == AssetManual || kind == LiabilityManual;
}

bool NetWorth::isDeletableKind(const QString& kind)
{
    return kind == AssetManual || kind == LiabilityManual;
}

QString NetWorth::groupHeading(const QString& kind)
{
    static const std::map<QString, QString> headings = {
        {"11", "Accounts"}, {"13", "Investment Accounts"}, {"15", "Assets"},
        {"17", "Other Accounts and Assets (Manual Entries)"}, {"22", "Credit Cards"}, {"25", "Loans"},
        {"27", "Other Liabilities (Manual Entries)"}};
    const auto it = headings.find(kind);
    return it == headings.end() ? QString() : it->second;
}

QString NetWorth::groupFooter(const QString& kind)
{
    static const std::map<QString, QString> footers = {
        {"11", "Total Accounts"}, {"13", "Total Investment Accounts"}, {"15", "Total Assets"},
        {"17", "Total Other Accounts and Assets"}, {"22", "Total Credit Cards"}, {"25", "Total Loans"},
        {"27", "Total Other Liabilities"}};
    const auto it = footers.find(kind);
    // Any other value, including one that is not a kind, gets the "Net Worth" caption.
    return it == footers.end() ? QStringLiteral("Net Worth") : it->second;
}

std::vector<QVariantList> NetWorth::accountLines(Tdm& module, int year, const Options& options, int rounding)
{
    QStringList kinds;
    // Only account types 1, 2 and 3 are read. With both options off, no query runs at all.
    if (options.accounts)
        kinds << "1" << "2";
    if (options.investments)
        kinds << "3";
    if (kinds.isEmpty())
        return {};
    struct Account
    {
        int id, slot;
        QString kind, name;
        double opening, rate;
        QDate openingDate;
    };
    std::vector<Account> accounts;
    // ACORDERINGRID, limited here to 1..30, also serves as the slot number that picks the
    // account's amount columns in MONTH_ACCOUNT_SUMS.
    for (const QVariantList& r :
         readRows(module.trRead(),
                  QStringLiteral("SELECT ACID, ACTYPE, ACORDERINGRID, ACNAME, COALESCE(ACBALANCE, 0), ACBALANCEDATE, "
                                 "DISPLAY_RATE(ACCURR) FROM ACCOUNTS WHERE ACORDERINGRID BETWEEN 1 AND 30"),
                  {})) {
        const QString kind = r[1].toString().trimmed();
        if (kinds.contains(kind))
            accounts.push_back({r[0].toInt(), r[2].toInt(), kind, r[3].toString(), r[4].toDouble(), r[6].toDouble(),
                                r[5].toDate()});
    }
    if (accounts.empty())
        return {};

    // The increases and decreases of every shown slot per calendar month, from the monthly sums
    // brought up to date first, put into the quarters of the three years here (every month
    // before the first quarter falls into the first). Plain sums of the columns cost the engine
    // less than a sum of their difference.
    QStringList sums;
    for (const Account& a : accounts) {
        const char letter = a.kind == "1" ? 'D' : a.kind == "2" ? 'C' : 'I';
        sums << QStringLiteral("SUM(%1), SUM(%2)").arg(column(letter, a.slot, "DEB"), column(letter, a.slot, "CRE"));
    }
    MonthSums::refresh(module);
    const QDate lastDay = quarterEnd(year, Quarters);
    const QString sql = QStringLiteral("SELECT MAYM, %1 FROM MONTH_ACCOUNT_SUMS "
                                       "WHERE (MAST = '1' OR (MAST = '0' AND :SCHEDULED = 1)) AND MAYM <= :LAST_MONTH "
                                       "GROUP BY MAYM")
                            .arg(sums.join(QStringLiteral(", ")));
    // LAST_MONTH uses the same year * 12 + month - 1 encoding as MAYM, so months after the last
    // quarter's end are left out of the query.
    const QVariantMap values = {{"SCHEDULED", options.scheduled ? 1 : 0},
                                {"LAST_MONTH", lastDay.year() * 12 + lastDay.month() - 1}};
    // Movements are summed in long double per account and quarter, debits added and credits
    // subtracted, and are only cut to cents when the balance is formed.
    std::vector<std::vector<long double>> net(accounts.size(), std::vector<long double>(Quarters, 0));
    for (const QVariantList& r : readRows(module.trRead(), sql, values)) {
        const int month = r[0].toInt(); // year * 12 + month - 1
        // Example with year 2024: MAYM for August 2024 is 2024 * 12 + 7, so the bucket is (2024 -
        // 2023) * 4 + 7 / 3 = 6, the seventh column. Earlier months give negative buckets, which
        // clamp to 0.
        const int bucket = std::clamp((month / 12 - (year - 1)) * 4 + month % 12 / 3, 0, Quarters - 1);
        for (size_t i = 0; i < accounts.size(); ++i)
            net[i][bucket] += static_cast<long double>(r[static_cast<int>(2 * i) + 1].toDouble()) -
                              r[static_cast<int>(2 * i) + 2].toDouble();
    }

    std::vector<QVariantList> out;
    for (size_t i = 0; i < accounts.size(); ++i) {
        const Account& a = accounts[i];
        // The one-digit account type becomes the two-digit kind used by headings and totals: 1
        // becomes 11, 2 becomes 22 and 3 becomes 13.
        const QString kind = a.kind == "1" ? "11" : a.kind == "2" ? "22" : "13";
        QVariantList row = {a.id, a.name, sideOf(kind), kind, a.slot};
        long double running = 0;
        for (int q = 0; q < Quarters; ++q) {
            // Balances are cumulative: each quarter adds its net movement to those of all earlier
            // quarters.
            running += net[i][q];
            // The opening balance counts only for quarters whose end is on or after the opening
            // date. With no valid date, it counts in every quarter.
            double opening = a.openingDate.isValid() && a.openingDate > quarterEnd(year, q + 1) ? 0 : a.opening;
            if (a.kind == "2")
                opening = -opening; // a card's opening balance is what is owed
            // The balance is cut to cents, multiplied by the rate read through DISPLAY_RATE, cut
            // to cents again, and finally rounded with the caller's rounding code.
            const double balance = cents(static_cast<double>(cents(opening + running)) * static_cast<long double>(a.rate));
            row << Rounding::amount(balance, rounding) + 0.0;
        }
        out.push_back(row);
    }
    return out;
}

std::vector<QVariantList> NetWorth::itemLines(Tdm& module, int year, const QStringList& kinds, int rounding)
{
    std::vector<QVariantList> out;
    for (const QString& kind : kinds) {
        // the loan side reads the loans' items; every other kind its own
        const QString itemType = kind == LoanSide ? LoanAsset : kind;
        QStringList balances;
        // Each quarter adds a correlated subquery with its own Y and M parameters, so a single
        // statement per kind returns every undeleted title of that type with all its quarter
        // balances, in result columns 3 onward.
        QVariantMap values = {{"TYPE", itemType}, {"KIND", kind}, {"ROUNDING", rounding}};
        for (int q = 1; q <= Quarters; ++q) {
            const QDate end = quarterEnd(year, q);
            balances << QStringLiteral("(SELECT ACBAL FROM SP_NETWORTH_BY_FY_PN(:KIND, t.TIID, :Y%1, :M%1, 0, :ROUNDING))")
                            .arg(q);
            values.insert(QStringLiteral("Y%1").arg(q), end.year());
            values.insert(QStringLiteral("M%1").arg(q), end.month());
        }
        const QString sql = QStringLiteral("SELECT t.TIID, COALESCE(t.TIDSC60, t.TIDSC30), COALESCE(t.TIORDER, 0), %1 "
                                           "FROM TITLES t WHERE t.TITYPE = :TYPE AND COALESCE(t.TIDEL, 0) = 0")
                                .arg(balances.join(QStringLiteral(", ")));
        for (const QVariantList& r : readRows(module.trRead(), sql, values)) {
            // Titles put their order number where accounts put their slot, and the 60-character
            // description is used when present, otherwise the 30-character one.
            QVariantList row = {r[0].toInt(), r[1].toString(), sideOf(kind), kind, r[2].toInt()};
            for (int q = 0; q < Quarters; ++q)
                row << r[3 + q].toDouble() + 0.0;
            out.push_back(row);
        }
    }
    return out;
}

void NetWorth::rebuild(Tdm& module, int year, const Options& options, int rounding)
{
    module_ = &module;
    // Rows are gathered as account lines, then loans on both sides, then manual entries; the sort
    // below, not this sequence, sets the final order.
    std::vector<QVariantList> rows = accountLines(module, year, options, rounding);
    QStringList kinds;
    if (options.loans)
        kinds << LoanAsset << LoanSide;
    if (options.manual)
        kinds << AssetManual << LiabilityManual;
    for (QVariantList& r : itemLines(module, year, kinds, rounding))
        rows.push_back(std::move(r));
    // Without zeroLines, a row is dropped only when every quarter's balance is exactly 0.
    if (!options.zeroLines)
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [](const QVariantList& r) {
                                      for (int q = 0; q < Quarters; ++q)
                                          if (r[ACBAL1 + q].toDouble() != 0)
                                              return false;
                                      return true;
                                  }),
                   rows.end());
    // The stable sort orders by kind string, then by slot or order number, then by first-quarter
    // balance, so rows with equal keys keep their reading order.
    std::stable_sort(rows.begin(), rows.end(), [](const QVariantList& a, const QVariantList& b) {
        const auto key = [](const QVariantList& r) {
            return std::make_tuple(r[COAORDER].toString(), r[ACORDERINGRID].toInt(), r[ACBAL1].toDouble());
        };
        return key(a) < key(b);
    });
    // reload reruns rebuild with these stored values. The table is closed while its rows are
    // replaced and opened again before rebuilt is emitted.
    year_ = year;
    rounding_ = rounding;
    options_ = options;
    table_->close();
    table_->setRows(std::move(rows));
    table_->open();
    emit rebuilt();
}

QString NetWorth::kindAt(int row) const
{
    return table_->valueAt(row, COAORDER).toString();
}

int NetWorth::idAt(int row) const
{
    return table_->valueAt(row, ACID).toInt();
}

NetWorth::Balances NetWorth::balancesAt(int row) const
{
    Balances out{};
    for (int q = 0; q < Quarters; ++q)
        out[q] = table_->valueAt(row, ACBAL1 + q).toDouble();
    return out;
}

namespace {

void addTo(NetWorth::Balances& sum, const NetWorth::Balances& add)
{
    for (int q = 0; q < NetWorth::Quarters; ++q)
        sum[q] = Rounding::toFractionOf(sum[q] + add[q], 100) + 0.0;
}

} // namespace

NetWorth::Balances NetWorth::sideTotal(int side) const
{
    // Side 0 sums every row, while 1 or 2 sums only rows with that COATYPE. An inactive table
    // gives all zeros.
    Balances out{};
    for (int row = 0; table_->isActive() && row < table_->rowCount(); ++row)
        if (side == 0 || table_->valueAt(row, COATYPE).toInt() == side)
            addTo(out, balancesAt(row));
    return out;
}

NetWorth::Balances NetWorth::kindTotal(const QString& kind) const
{
    Balances out{};
    for (int row = 0; table_->isActive() && row < table_->rowCount(); ++row)
        if (kindAt(row) == kind)
            addTo(out, balancesAt(row));
    return out;
}

std::vector<NetWorth::NetRow> NetWorth::netSubtotals() const
{
    struct Group
    {
        const char* code;
        const char* name;
        QStringList kinds;
    };
    const Group groups[] = {{"AC", "Net Accounts (Debit and Credit)", {"11", "22"}},
                            {"LO", "Net Assets and Loans", {"15", "25"}},
                            {"ME", "Net Other Accounts and Liabilities (Manual Entries)", {"17", "27"}},
                            {"AI", "Net Investments", {"13"}}};
    std::vector<NetRow> out;
    for (const Group& g : groups) {
        bool any = false;
        NetRow row{QLatin1String(g.code), QLatin1String(g.name), {}};
        for (int r = 0; table_->isActive() && r < table_->rowCount(); ++r) {
            if (g.kinds.contains(kindAt(r))) {
                any = true;
                addTo(row.balances, balancesAt(r));
            }
        }
        // A group appears only when at least one row of its kinds exists, so an empty table yields
        // an empty list.
        if (any)
            out.push_back(row);
    }
    return out;
}

int NetWorth::rowOf(const QString& kind, int id) const
{
    // The kind is part of the key because a loan item appears twice with the same id, once as 15
    // and once as 25, and account ids and title ids come from different tables.
    return table_->isActive() ? table_->findRow({QStringLiteral("COAORDER"), QStringLiteral("ACID")}, {kind, id}) : -1;
}

bool NetWorth::setValue(int row, int column, const QVariant& typed)
{
    if (!storeValue(row, column, typed))
        return false;
    // After a successful write the whole table is rebuilt, so the row's balances are read back
    // from the database.
    reload();
    return true;
}

void NetWorth::reload()
{
    // Does nothing before the first rebuild, or once the module is gone and the QPointer reports
    // null.
    if (Tdm* module = module_.data(); module && year_ != 0)
        rebuild(*module, year_, options_, rounding_);
}

bool NetWorth::storeValue(int row, int column, const QVariant& typed)
{
    Tdm* module = module_.data();
    // Here the column is the 1-based quarter number, unlike the 0-based offsets added to ACBAL1
    // elsewhere.
    if (!module || !isLoaded() || row < 0 || row >= table_->rowCount() || column < 1 || column > Quarters ||
        !isEditableKind(kindAt(row)))
        return false;
    const QString kind = kindAt(row);
    const int id = idAt(row);
    QVariant amount;
    // Empty or blank input leaves amount invalid, and that is what AA receives. Otherwise the
    // number is rounded with the stored rounding code, and a negative zero is made positive.
    if (typed.isValid() && !typed.isNull() && !typed.toString().trimmed().isEmpty())
        amount = Rounding::amount(typed.toDouble(), rounding_) + 0.0;
    const QDate end = quarterEnd(year_, column);
    // Only the quarter end's year and month and the amount are sent, with TIDSC60 left empty.
    // rename below does the reverse and sends only the name.
    module->executeProcedure(QStringLiteral("UPDATE_NETWORTH"),
                             {{"TIID", id}, {"TITYPE", kind}, {"TIDSC60", QVariant()}, {"FY", end.year()},
                              {"PN", end.month()}, {"AA", amount}},
                             {"TIID", "TITYPE", "TIDSC60", "FY", "PN", "AA"});
    return true;
}

bool NetWorth::rename(int row, const QString& name)
{
    Tdm* module = module_.data();
    if (!module || !isLoaded() || row < 0 || row >= table_->rowCount() || !isEditableKind(kindAt(row)))
        return false;
    module->executeProcedure(QStringLiteral("UPDATE_NETWORTH"),
                             {{"TIID", idAt(row)}, {"TITYPE", kindAt(row)}, {"TIDSC60", name.left(60)},
                              {"FY", QVariant()}, {"PN", QVariant()}, {"AA", QVariant()}},
                             {"TIID", "TITYPE", "TIDSC60", "FY", "PN", "AA"});
    // Unlike setValue, rename patches the local row in place rather than rebuilding. The name is
    // cut to 60 characters to match ACNAME and TIDSC60.
    table_->moveTo(row);
    table_->edit();
    table_->setValue(QStringLiteral("ACNAME"), name.left(60));
    table_->post();
    return true;
}

int NetWorth::addManualEntry(bool assetSide)
{
    Tdm* module = module_.data();
    if (!module)
        return 0;
    const QString kind = assetSide ? AssetManual : LiabilityManual;
    const QVariantMap last = module->selectOne(
        QStringLiteral("SELECT COALESCE(MAX(TIORDER), 0) AS LAST_ORDER FROM TITLES WHERE TITYPE = :TYPE"),
        {{"TYPE", kind}});
    // The new line goes after the last existing line of its kind; when there is none, it gets
    // order 1.
    const int order = last.value(QStringLiteral("LAST_ORDER")).toInt() + 1;
    module->executeWrite(QStringLiteral("INSERT INTO TITLES (TITYPE, TIORDER, TIDSC30, TIDSC60) "
                                        "VALUES (:TYPE, :ORDER_NO, :NAME, :NAME)"),
                         {{"TYPE", kind}, {"ORDER_NO", order}, {"NAME", QStringLiteral("New Line")}});
    // The id is read back as the largest TIID with that type and order. The table itself is not
    // changed here.
    const QVariantMap added = module->selectOne(
        QStringLiteral("SELECT MAX(TIID) AS NEW_ID FROM TITLES WHERE TITYPE = :TYPE AND TIORDER = :ORDER_NO"),
        {{"TYPE", kind}, {"ORDER_NO", order}});
    return added.value(QStringLiteral("NEW_ID")).toInt();
}

bool NetWorth::deleteManualEntry(int row)
{
    Tdm* module = module_.data();
    if (!module || !isLoaded() || row < 0 || row >= table_->rowCount() || !isDeletableKind(kindAt(row)))
        return false;
    // Only the manual kinds 17 and 27 get this far. The title is deleted and the matching table
    // row is removed without a rebuild.
    module->executeWrite(QStringLiteral("DELETE FROM TITLES WHERE TITYPE = :TYPE AND TIID = :ID"),
                         {{"TYPE", kindAt(row)}, {"ID", idAt(row)}});
    table_->moveTo(row);
    table_->remove();
    return true;
}
