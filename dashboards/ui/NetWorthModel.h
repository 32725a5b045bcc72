#pragma once
#include "dashboards/NetWorth.h"

#include <QAbstractTableModel>
#include <QList>

// The net-worth grids. The main view: the sides "Assets" and "Liabilities", within each the
// kinds of line with a heading, their lines and a "Total ..." footer, then each side's total
// and the "Net Worth" footer. The compact view: the net subtotal of each group and "Total".
// Column 0 is the name, 1..12 the quarter ends.
class NetWorthModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum class RowKind { SideHeading, KindHeading, Line, KindFooter, SideFooter, NetFooter, NetRow };
    struct DisplayRow
    {
        RowKind kind = RowKind::Line;
        int side = 0;
        QString lineKind;
        int tableRow = -1; // lines: the row of mtNetWorth; net rows: the index of the net subtotal
        NetWorth::Balances balances{};
        QString label;
    };
    static constexpr int ColumnCount = 1 + NetWorth::Quarters;

    NetWorthModel(NetWorth& sheet, bool compact, QObject* parent = nullptr);

    void reload();
    const DisplayRow& displayRow(int row) const { return rows_[row]; }
    int displayRowOfTableRow(int tableRow) const;
    bool isCompact() const { return compact_; }
    // The column of today's quarter (sky blue), 0 for none.
    void setTodayColumn(int column) { todayColumn_ = column; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // An edit failed: the message for the user.
    void editFailed(const QString& text);
    // A balance was stored and, after the edit, the table read anew: the line to return to.
    void valueStored(const QString& lineKind, int id);

private:
    NetWorth& sheet_;
    bool compact_;
    int todayColumn_ = 0;
    QList<DisplayRow> rows_;
};
