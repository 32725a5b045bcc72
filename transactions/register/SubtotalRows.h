#pragma once
#include "store/dataset/RowDeriver.h"
#include "transactions/register/TransactionsGroup.h"

#include <QDate>
#include <QString>
#include <map>
#include <optional>

// The register's subtotal rows, made while its transactions stream in date order (see
// TransactionsGroup for what they hold and where they stand). The engine would otherwise have to
// sort every wide row of the register together with the subtotals; here each period's rows are
// stored as soon as the first transaction of the next period arrives, and the transactions pass
// straight from the index. The sums are over exactly the rows the register fetched, so every
// condition of the register applies to them.
class SubtotalRows : public RowDeriver
{
public:
    explicit SubtotalRows(const SubtotalChoice& choice) : choice_(choice) {}

    void begin(const std::vector<FieldDef>& fields, DbTransaction& read) override;
    void beforeRow(const DbCursor& cursor, RowStore::Builder& rows) override;
    void end(RowStore::Builder& rows) override;

private:
    enum class Period { Week, Month };
    // A budget category whose "Include in Subtotals" is set.
    struct Category
    {
        std::optional<QString> kind; // TICID: the class, which orders income first
        std::optional<int> order;    // TIORDER
    };
    struct Sums
    {
        std::vector<double> values; // per summed column
        std::vector<bool> present;
    };
    using Groups = std::map<int, Sums>; // by category

    void add(Groups& groups, int category, const DbCursor& cursor);
    void store(Period period, Groups& groups, RowStore::Builder& rows);
    void storeRow(Period period, int category, const Sums& sums, RowStore::Builder& rows);
    int field(const char* name) const;

    SubtotalChoice choice_;
    std::vector<FieldDef> fields_;
    std::map<int, Category> categories_;
    std::vector<int> summed_;       // field indexes: every amount column, then TRDACCAA, TRCACCAA, TRIACCAA
    std::vector<bool> nullIfZero_;  // per summed column: an amount column's zero sum shows as empty
    int debitTotal_ = -1, creditTotal_ = -1; // positions in summed_ of TRDACCAA and TRCACCAA
    int dateField_ = -1, categoryField_ = -1;
    bool inPeriod_ = false;
    QDate month_, week_; // the period the rows now arriving belong to
    Groups weekly_, monthly_;
};
