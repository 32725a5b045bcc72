#pragma once
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <vector>

class MemTable;
class Tdm;

// The net-worth table `mtNetWorth`: one row per line (account, hand-entered line, loan) with
// its balance at the end of the twelve quarters of the year before, the chosen year and the
// year after. Liabilities are negative, so the sum of all lines is the net worth. Account
// balances come from the monthly sums of the amount columns (MONTH_ACCOUNT_SUMS, brought up to
// date first); hand-entered lines and loans from SP_NETWORTH_BY_FY_PN.
class NetWorth : public QObject
{
    Q_OBJECT
public:
    static constexpr int Quarters = 12;
    using Balances = std::array<double, Quarters>;

    // Which blocks of lines are read (the check boxes below the grid).
    struct Options
    {
        bool accounts = true;    // kinds 11 and 22
        bool loans = false;      // kinds 15 and 25
        bool manual = true;      // kinds 17 and 27
        bool investments = true; // kind 13
        bool scheduled = false;  // account balances count the forecast rows
        bool zeroLines = false;  // lines whose twelve balances are 0 are kept
        friend bool operator==(const Options&, const Options&) = default;
    };

    // Field positions of the table.
    enum Field { ACID, ACNAME, COATYPE, COAORDER, ACORDERINGRID, ACBAL1, FieldCount = ACBAL1 + Quarters };

    explicit NetWorth(QObject* parent = nullptr);
    ~NetWorth() override;

    MemTable* table() const { return table_; }
    bool isLoaded() const;
    int year() const { return year_; }
    Options options() const { return options_; }

    // Reads the lines of the year anew; rounding is the code of "Round Amounts Net".
    void rebuild(Tdm& module, int year, const Options& options, int rounding);

    // The last day of quarter column 1..12 of a chosen year: March, June, September,
    // December of year - 1, year, year + 1.
    static QDate quarterEnd(int year, int column);
    // "2023 Q1" for column 1 of 2024.
    static QString columnTitle(int year, int column);
    // The column of today's quarter, 0 when it is not shown.
    static int currentColumn(int year, const QDate& today);

    // Row values.
    QString kindAt(int row) const;
    int idAt(int row) const;
    Balances balancesAt(int row) const;

    // The compact view: net subtotals per group ('AC' accounts, 'LO' assets and loans, 'ME'
    // manual entries, 'AI' investments), for the groups that have lines.
    struct NetRow
    {
        QString code;
        QString name;
        Balances balances{};
    };
    std::vector<NetRow> netSubtotals() const;
    // Sums of a side (1 assets, 2 liabilities), of one kind, or of every line (side 0).
    Balances sideTotal(int side) const;
    Balances kindTotal(const QString& kind) const;

    // Lines of kinds 15, 17 and 27 are entered by hand; every other line is computed.
    static bool isEditableKind(const QString& kind);
    static bool isDeletableKind(const QString& kind);
    static QString groupHeading(const QString& kind);
    static QString groupFooter(const QString& kind);

    // Stores a typed value (empty removes it) through UPDATE_NETWORTH at the column's quarter
    // end and reads the year anew. False (nothing written) on a computed line.
    bool setValue(int row, int column, const QVariant& typed);
    // The same in two steps, for a grid whose editor must close before the table is replaced:
    // the value is stored at once, the year read anew by reload().
    bool storeValue(int row, int column, const QVariant& typed);
    void reload();
    // Renames a hand-entered line through UPDATE_NETWORTH.
    bool rename(int row, const QString& name);
    // Adds a hand-entered line "New Line" on a side (kind 17 for assets, 27 for liabilities)
    // and returns its number; the caller shows it (zero lines kept) by rebuilding.
    int addManualEntry(bool assetSide);
    // Deletes a hand-entered line and its values; false on any other line.
    bool deleteManualEntry(int row);
    // The row of a line, -1 when absent.
    int rowOf(const QString& kind, int id) const;

signals:
    void rebuilt();

private:
    std::vector<QVariantList> accountLines(Tdm& module, int year, const Options& options, int rounding);
    std::vector<QVariantList> itemLines(Tdm& module, int year, const QStringList& kinds, int rounding);

    MemTable* table_ = nullptr;
    QPointer<Tdm> module_;
    int year_ = 0;
    int rounding_ = 2;
    Options options_;
};
